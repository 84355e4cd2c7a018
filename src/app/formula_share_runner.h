#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

struct ShareRequest
{
    QString memo;
    QString source;
    QStringList userLines;
    QStringList attachments;
    QUrl url;          // where the archive is posted
    int timeoutMs = 0; // silence after which the upload is given up
    QString tempBase;  // "" : the system's temporary folder
};

// Packs and posts a new formula while a progress box with "取消" keeps the window alive, then
// shows the server's reply ("信息") or the failure ("错误", "出错：…"). Cancelling says nothing.
// Nothing is left in the temporary folder afterwards.
void ShareNewFormula(QWidget* parent, const ShareRequest& request);
