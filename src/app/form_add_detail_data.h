#pragma once

#include "segment_input.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The segment data dialog: one segment's inputs, in adding, modifying or inserting mode (told
// apart by the caption of its button, "添加", "修改" or "插入").
class TFormAddDetailData : public QDialog
{
    Q_OBJECT
public:
    // write: writes the checked input into the table in the given mode; loadDiameters: the
    // nominal diameter items (prefix + diameter) and inner diameters of a material.
    struct Hooks
    {
        std::function<void(SegmentDialogMode, const SegmentInput&)> write;
        std::function<void(const QString& material, QStringList& items, QStringList& inner)> loadDiameters;
        std::function<bool()> byInner;
    };

    TFormAddDetailData(QWidget* owner, Hooks hooks);

    // Caption and button text of a mode.
    void setMode(SegmentDialogMode mode);
    SegmentDialogMode mode() const;

    // Preparations by the table's operations.
    void prepareForAdd(const QStringList& materials, int selected, const QString& slope, const QString& repeatYear,
                       const QString& ditchWidth, const QString& roughness);
    void prepareForModify(const QStringList& materials, int mainSelected, const SegmentInput& row);

    // Layout of the rows under the material: kind 0 pipe, 1 rectangular ditch, 2 trapezoidal ditch.
    void SetDetailDialogLayout(bool adding, int kind);
    void cbb_PipeChange();
    void btn_AddClick();

    // A fixed place instead of the centre of the owner.
    void placeAt(const QPoint& topLeft);

    // The fields as they stand.
    SegmentInput input() const;

    QLineEdit* edt_PipeLength = nullptr;
    QComboBox* cbb_PipeLengthUnit = nullptr;
    QLineEdit* edt_WaterArea = nullptr;
    QComboBox* cbb_WaterAreaUnit = nullptr;
    QLineEdit* edt_RepeatYear = nullptr;
    QLineEdit* edt_JingLiuXiShu = nullptr;
    QComboBox* cbb_Pipe = nullptr;
    QComboBox* cbb_Diameter = nullptr;
    QLineEdit* EditGouShen = nullptr;
    QLineEdit* EditGouKuan = nullptr;
    QLineEdit* EditBianPoXiShu = nullptr;
    QLineEdit* EditGouCuCaoXiShu = nullptr;
    QLineEdit* edt_HengGuanPoDu = nullptr;
    QLineEdit* edt_ZhuanFlow = nullptr;
    QLabel* lbl_Slope = nullptr;
    QPushButton* btn_Close = nullptr;
    QPushButton* btn_Add = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row
    {
        QLabel* label = nullptr;
        QWidget* field = nullptr;
        QLabel* unit = nullptr;
        void show(int y);
        void hide();
    };
    Row addRow(const QString& label, QWidget* field, const QString& unit, int y);
    QLineEdit* lineEdit(const QString& name, const QString& placeholder, const QString& text);
    void setFieldText(QLineEdit* edit, const QString& text);

    Hooks m_hooks;
    QGroupBox* m_group = nullptr;
    QFrame* m_line = nullptr;
    Row m_diameterRow, m_depthRow, m_widthRow, m_sideSlopeRow, m_roughnessRow, m_slopeRow, m_flowRow;
    int m_materialTop = 0;
    QStringList m_inner; // inner diameters of the listed nominal diameters, index for index
    bool m_centred = false;
};
