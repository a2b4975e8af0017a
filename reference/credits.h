#pragma once

#include <QString>
#include <QStringList>

namespace Veloris {

// The textbook's own names, places and photographs shown by the credits windows. They are content,
// not design: a publisher sets them in one resource (credits.txt and two photographs) without
// touching the windows.
struct Credits
{
    QString institution;
    QString customerName; // surname and given name
    QString customerPatronymic;
    QString customerAuthorMark;
    QString customerPositionEnd; // the end of the department's name and the institution's abbreviation
    QString customerPlaceAndYear;
    QString developerName; // surname, given name and patronymic
    QString developerEmail;
    QString developerPlaceAndYear;
    QString customerPhoto; // the photographs' files in the resource, read when first drawn
    QString developerPhoto;

    QStringList missing; // keys and pictures the resource lacks; their places stay empty

    // The resource compiled into the program.
    static const Credits &textbook();

    // Reads "key = text" lines; blank lines and lines starting with "#" are skipped.
    static Credits parse(const QString &text);
};

} // namespace Veloris
