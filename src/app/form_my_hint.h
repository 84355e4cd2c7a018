#pragma once

#include <QDialog>

class QLabel;

// Window of the explanation pictures behind the input captions. Created on first use and kept;
// a click on the picture closes it.
class TFormMyHint : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMyHint(QWidget* parent = nullptr);

    // Shows the picture of the tag, with the caption, sized to it and centred on the owner.
    // Modal unless modal is false (tests).
    void showPicture(int tag, const QString& caption, QWidget* owner, bool modal = true);
    int shownTag() const { return m_tag; }
    QLabel* picture(int tag) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QLabel*> m_pictures;
    int m_tag = 0;
};
