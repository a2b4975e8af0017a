#include "reference/credits.h"

#include <QFile>
#include <QHash>
#include <QImageReader>

namespace Veloris {

namespace {

const QString Folder = QStringLiteral(":/credits/");

// A photograph is told from its header alone: the picture itself is decoded only where it is drawn.
QString photo(const QString &file, QStringList &missing)
{
    const QString path = Folder + file;
    if (!QImageReader(path).canRead())
        missing << file;
    return path;
}

} // namespace

Credits Credits::parse(const QString &text)
{
    QHash<QString, QString> values;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) || equals < 0)
            continue;
        values.insert(trimmed.left(equals).trimmed(), trimmed.mid(equals + 1).trimmed());
    }
    Credits credits;
    const auto take = [&](const char *key, QString &into) {
        const QString name = QLatin1String(key);
        if (values.contains(name))
            into = values.value(name);
        else
            credits.missing << name;
    };
    take("institution", credits.institution);
    take("customer.name", credits.customerName);
    take("customer.patronymic", credits.customerPatronymic);
    take("customer.authorMark", credits.customerAuthorMark);
    take("customer.positionEnd", credits.customerPositionEnd);
    take("customer.placeAndYear", credits.customerPlaceAndYear);
    take("developer.name", credits.developerName);
    take("developer.email", credits.developerEmail);
    take("developer.placeAndYear", credits.developerPlaceAndYear);
    return credits;
}

const Credits &Credits::textbook()
{
    static const Credits credits = [] {
        QFile file(Folder + QStringLiteral("credits.txt"));
        Credits read = file.open(QIODevice::ReadOnly) ? parse(QString::fromUtf8(file.readAll())) : parse({});
        read.customerPhoto = photo(QStringLiteral("customer.jpg"), read.missing);
        read.developerPhoto = photo(QStringLiteral("developer.jpg"), read.missing);
        return read;
    }();
    return credits;
}

} // namespace Veloris
