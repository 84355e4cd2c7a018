#pragma once

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QWidget>

// Candidate files of the area picture of a city, in the order they are tried: for each of
// ".jpg", ".png", ".gif", ".bmp" first the province picture, then "province-city". Names that
// could lead out of the folder (containing "/", "\" or "..") give no candidates.
QStringList AreaPictureCandidates(const QString& resFolder, const QString& province, const QString& city);

// The picture of the area where the current city's formula applies: a frameless window at the
// main window's right edge, shown without taking the focus, moved with the main window.
class TFormAreaDefine : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAreaDefine(QWidget* mainWindow);

    // True when the file exists and is now shown. Throws AppError when it exists but cannot be
    // read; the previous picture stays then.
    bool TryAreaPicture(const QString& path);
    // Places the window at the main window's right edge and top.
    void placeAtMainWindow();
    void Image_AreaDefineDblClick();

    const QImage& picture() const { return m_picture; }
    QString pictureFile() const { return m_file; }
    // Pixels per inch of the screen divided by 96.
    double scale() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_main;
    QImage m_picture;
    QString m_file;
    bool m_dragging = false;
    QPoint m_dragOffset;
};
