#pragma once

#include "pipe_info_editor.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// 编辑管道参数: diameter series, prefix, Manning's n and pipe type of a material, saved as one
// section of the custom pipe file. Created once and kept, so unsaved edits survive closing.
class TFormPipeInfo : public QDialog
{
    Q_OBJECT
public:
    TFormPipeInfo(const PipeCatalog& catalog, const QStringList& mainMaterials, int mainIndex,
                  QWidget* parent = nullptr);

    PipeInfoEditor& model() { return m_model; }

signals:
    // A section was written; every lookup sees it from now on.
    void materialSaved(const QString& name);

private:
    void Button1Click(int tag);
    void readForm();
    void showForm();

    PipeInfoEditor m_model;
    QPushButton* btn_Pipe = nullptr;
    QComboBox* cbb_Pipe = nullptr;
    QPushButton* btn_Pre = nullptr;
    QLineEdit* edt_Pre = nullptr;
    QPushButton* btn_PipeType = nullptr;
    QComboBox* cbb_PipeType = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QLineEdit* edt_HW = nullptr;
    QTableWidget* StringGrid1 = nullptr;
};
