#pragma once

#include <QMainWindow>

// The main window: formula choice in the upper half, inputs and results in the lower half.
class TFormStormCalc : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormStormCalc(QWidget* parent = nullptr);
    ~TFormStormCalc() override;
};
