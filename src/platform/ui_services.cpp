#include "ui_services.h"

namespace {
RecordingUiServices& defaultUi()
{
    static RecordingUiServices instance;
    return instance;
}
UiServices* current = nullptr;
} // namespace

UiServices& ui()
{
    return current ? *current : defaultUi();
}

QString UiServices::getSaveFileNameTyped(const QString& caption, const QString& fileName, const QString& filters,
                                        int& selectedType)
{
    return getSaveFileName(caption, fileName, filters);
}

void setUi(UiServices* services)
{
    current = services;
}

void RecordingUiServices::showMessage(MsgIcon icon, const QString& title, const QString& text)
{
    messages.append({icon, title, text});
}

bool RecordingUiServices::confirm(MsgIcon icon, const QString& title, const QString& text, bool)
{
    messages.append({icon, title, text});
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

QString RecordingUiServices::getOpenFileName(const QString&, const QString&, const QString&)
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString RecordingUiServices::getSaveFileName(const QString&, const QString&, const QString&)
{
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString RecordingUiServices::getSaveFileNameTyped(const QString&, const QString& fileName, const QString&,
                                                 int& selectedType)
{
    proposedNames.append(fileName);
    proposedTypes.append(selectedType);
    if (!typeAnswers.isEmpty())
        selectedType = typeAnswers.takeFirst();
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

void RecordingUiServices::showBalloon(const QString& anchor, const QString& title, const QString& text, int timeoutMs)
{
    balloons.append({anchor, title, text, timeoutMs});
    balloonVisible = true;
}

void RecordingUiServices::hideBalloon()
{
    balloonVisible = false;
}

bool RecordingUiServices::openWithDefaultProgram(const QString& pathOrUrl)
{
    opened.append(pathOrUrl);
    return true;
}

void RecordingUiServices::clear()
{
    messages.clear();
    balloons.clear();
    opened.clear();
    balloonVisible = false;
    confirmAnswers.clear();
    fileAnswers.clear();
    typeAnswers.clear();
    proposedNames.clear();
    proposedTypes.clear();
}
