#pragma once

#include <QDialog>

class QComboBox;

// The presentations window: the list of slide shows, opened modally from "Мультимедиа".
class TForm6 final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm6)

public:
    TForm6();

    void FormCreate();

    QComboBox *ComboBox1;
};

extern TForm6 *Form6;
