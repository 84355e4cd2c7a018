#pragma once

#include <QString>
#include <QStringList>

// Every message box, file dialog, balloon hint and "open with the default program" goes
// through this interface, so tests can answer dialogs and read messages without blocking.
// The window layer installs a widget implementation; the default one only records.

enum class MsgIcon { None, Information, Warning, Error, Question };

class UiServices
{
public:
    virtual ~UiServices() = default;

    // Modal box with an OK button.
    virtual void showMessage(MsgIcon icon, const QString& title, const QString& text) = 0;
    // OK/Cancel box; true when OK was chosen.
    virtual bool confirm(MsgIcon icon, const QString& title, const QString& text, bool cancelIsDefault) = 0;
    // Empty text when the dialog was cancelled.
    virtual QString getOpenFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString getSaveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    // Several existing files; empty when cancelled. By default one file of getOpenFileName.
    virtual QStringList getOpenFileNames(const QString& caption, const QString& dir, const QString& filter)
    {
        const QString file = getOpenFileName(caption, dir, filter);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    // Save dialog with several file types (";;"-separated), type number selectedType (0-based)
    // preselected; on return selectedType is the type the user chose. It asks nothing about an
    // existing file: the caller asks once the final name is settled.
    virtual QString getSaveFileNameTyped(const QString& caption, const QString& fileName, const QString& filters,
                                         int& selectedType);
    // Balloon hint at the control with this object name (empty: the main window).
    virtual void showBalloon(const QString& anchor, const QString& title, const QString& text, int timeoutMs) = 0;
    virtual void hideBalloon() = 0;
    // Opens a file or web address with the system's default program.
    virtual bool openWithDefaultProgram(const QString& pathOrUrl) = 0;
};

// The process-wide instance. Never null: a RecordingUiServices until someone installs another.
UiServices& ui();
// Installs an implementation (not owned); nullptr restores the recording default.
void setUi(UiServices* services);

// Records every call; answers dialogs from queues. Used by tests and the command line.
class RecordingUiServices : public UiServices
{
public:
    struct Message
    {
        MsgIcon icon;
        QString title;
        QString text;
    };
    struct Balloon
    {
        QString anchor;
        QString title;
        QString text;
        int timeoutMs = 0;
    };

    QList<Message> messages;
    QList<Balloon> balloons;
    QStringList opened;
    bool balloonVisible = false;

    QList<bool> confirmAnswers;   // consumed front first; empty: answer true
    QStringList fileAnswers;      // consumed front first; empty: answer ""
    QList<int> typeAnswers;       // file type chosen in a typed save dialog; empty: keep the preselected one
    QStringList proposedNames;    // file names proposed by typed save dialogs
    QList<int> proposedTypes;     // file types they preselected

    void showMessage(MsgIcon icon, const QString& title, const QString& text) override;
    bool confirm(MsgIcon icon, const QString& title, const QString& text, bool cancelIsDefault) override;
    QString getOpenFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString getSaveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString getSaveFileNameTyped(const QString& caption, const QString& fileName, const QString& filters,
                                 int& selectedType) override;
    void showBalloon(const QString& anchor, const QString& title, const QString& text, int timeoutMs) override;
    void hideBalloon() override;
    bool openWithDefaultProgram(const QString& pathOrUrl) override;

    void clear();
};
