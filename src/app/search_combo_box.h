#pragma once

#include <QComboBox>

class QListWidget;

// Editable drop-down box whose list can drop down while the user types: the search list is a
// separate window that never takes the focus, so the caret stays in the edit. The ordinary list
// (arrow button, F4, Alt+Down) announces itself through aboutToShowPopup first.
class SearchComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit SearchComboBox(QWidget* parent = nullptr);
    ~SearchComboBox() override;

    // Drops the current items down below the box without moving the focus.
    void showSearchList();
    void hideSearchList();
    bool searchListVisible() const;
    QListWidget* searchList() const { return m_list; }

    void showPopup() override;

signals:
    void aboutToShowPopup();
    void textTyped(const QString& text);
    void itemPicked(int index);
    // Enter or Return in the edit without a row of the search list chosen.
    void enterPressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pick(int row);
    QListWidget* m_list = nullptr;
};

// Pick-only box that draws its entries and its own text centred.
class CenteredComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CenteredComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
