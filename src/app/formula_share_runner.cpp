#include "formula_share_runner.h"

#include "app_error.h"
#include "share_package.h"
#include "share_upload.h"
#include "ui_services.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QRandomGenerator>

#include <memory>

void ShareNewFormula(QWidget* parent, const ShareRequest& request)
{
    QString archive;
    std::unique_ptr<FormulaShare::SharePackage> package;
    try {
        package = std::make_unique<FormulaShare::SharePackage>(request.tempBase);
        package->build(request.memo, request.source, request.userLines, request.attachments,
                       int(QRandomGenerator::global()->bounded(1000, 9999)));
        archive = package->archivePath();
    } catch (const AppError& e) {
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + e.message());
        return;
    }

    QProgressDialog progress(QStringLiteral("正在分享公式，请稍候…"), QStringLiteral("取消"), 0, 100, parent);
    progress.setObjectName(QStringLiteral("ShareProgress"));
    progress.setWindowTitle(QStringLiteral("分享新公式"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);

    FormulaUploader uploader;
    QEventLoop loop;
    QObject::connect(&uploader, &FormulaUploader::progress, &progress, [&progress](qint64 sent, qint64 total) {
        if (total > 0)
            progress.setValue(int(sent * 99 / total));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &uploader, &FormulaUploader::cancel);
    QObject::connect(&uploader, &FormulaUploader::finished, &loop, &QEventLoop::quit);
    uploader.start(archive, request.url, request.timeoutMs);
    loop.exec();
    progress.hide();
    package.reset(); // the folder and the archive go before any box is shown

    switch (uploader.outcome()) {
    case FormulaUploader::Outcome::Replied:
        ui().showMessage(MsgIcon::Information, QStringLiteral("信息"), uploader.replyText());
        break;
    case FormulaUploader::Outcome::Failed:
        ui().showMessage(MsgIcon::Error, QStringLiteral("错误"), QStringLiteral("出错：") + uploader.errorText());
        break;
    case FormulaUploader::Outcome::Cancelled:
    case FormulaUploader::Outcome::None:
        break;
    }
}
