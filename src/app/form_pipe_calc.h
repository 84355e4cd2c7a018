#pragma once

#include "pipe_optimizer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 雨水管优化计算: the smallest diameter for a flow at a known slope, or the slope a known
// diameter needs. Opened from the main window with its material, slope and design flow; the
// work is done by PipeOptimizer.
class TFormPipeCalc : public QDialog
{
    Q_OBJECT
public:
    TFormPipeCalc(const PipeCatalog& catalog, const QStringList& mainMaterials, int mainIndex, const QString& mainSlope,
                  double mainFlowLs, QWidget* parent = nullptr);

    PipeOptimizer& model() { return m_model; }

private:
    void rb_ByPoDuClick();
    void cbb_PipeChange(int index);
    void btn_CalcClick();
    void readInputs();
    void showModel();

    PipeOptimizer m_model;
    QPushButton* btn_Pipe = nullptr;
    QComboBox* cbb_Pipe = nullptr;
    QPushButton* btn_Flow = nullptr;
    QLineEdit* edt_Flow = nullptr;
    QComboBox* cbb_Flow = nullptr;
    QCheckBox* chk_CalcByInner = nullptr;
    QRadioButton* rb_ByPoDu = nullptr;
    QPushButton* btn_PoDu = nullptr;
    QLineEdit* edt_PoDu = nullptr;
    QRadioButton* rb_ByDiameter = nullptr;
    QPushButton* btn_Diameter = nullptr;
    QComboBox* cbb_Diameter = nullptr;
    QLabel* lbl_RealFlow = nullptr;
    QPushButton* btn_Calc = nullptr;
    QPushButton* Button1 = nullptr;
};
