/*
 * Builds the About dialog as one vertical column of centred labels, a link and an OK button, held
 * at a fixed size. setInfo fills the version, formula-count and date labels after construction. A
 * click on the link is passed to LinkLabel1LinkClick, which opens the site through the shared UI
 * services rather than through Qt's own link handling.
 */
#include "form_about.h"

#include "app_config.h"
#include "ui_services.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // Shared setup for the plain labels. PlainText keeps any text later passed to setInfo from
    // being read as markup.
    auto label = [this](const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    Label2 = label(QStringLiteral("Label2"));
    Label2->setText(QString::fromUtf8(AppConfig::ProductTitle));
    QFont title = Label2->font();
    title.setBold(true);
    // The title uses the label's default font, made bold and 1.6 times larger; for example, 9 pt
    // becomes 14.4 pt.
    title.setPointSizeF(title.pointSizeF() * 1.6);
    Label2->setFont(title);
    Label_Version = label(QStringLiteral("Label_Version"));
    Label_FormulaNum = label(QStringLiteral("Label_FormulaNum"));
    Label_LastUpdateDate = label(QStringLiteral("Label_LastUpdateDate"));

    LinkLabel1 = new QLabel(this);
    LinkLabel1->setObjectName(QStringLiteral("LinkLabel1"));
    LinkLabel1->setAlignment(Qt::AlignCenter);
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external opening turned off, a click only emits linkActivated, so the opening goes
    // through LinkLabel1LinkClick.
    LinkLabel1->setOpenExternalLinks(false);
    const QString site = QString::fromUtf8(AppConfig::MakerWebSite);
    // Both parts are HTML-escaped so that characters such as < or & in the configured strings
    // cannot break the anchor markup. The href is MakerWebSite and the visible text is
    // MakerWebAddress.
    LinkLabel1->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                            .arg(site.toHtmlEscaped(), QString::fromUtf8(AppConfig::MakerWebAddress).toHtmlEscaped()));
    LinkLabel1->setToolTip(site);
    connect(LinkLabel1, &QLabel::linkActivated, this, [this] { LinkLabel1LinkClick(); });

    ButtonOK = new QPushButton(QStringLiteral("确定"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 20, 36, 16);
    layout->setSpacing(8);
    layout->addWidget(Label2);
    layout->addSpacing(6);
    layout->addWidget(Label_Version);
    layout->addWidget(Label_FormulaNum);
    layout->addWidget(Label_LastUpdateDate);
    layout->addWidget(LinkLabel1);
    layout->addSpacing(6);
    layout->addWidget(ButtonOK, 0, Qt::AlignHCenter);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it and it
    // resizes itself when setInfo changes the label texts.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormAbout::setInfo(const QString& version, const QString& count, const QString& date)
{
    // Each value goes after its fixed caption exactly as given, with no formatting or checking.
    Label_Version->setText(QStringLiteral("版本：Ver%1").arg(version));
    Label_FormulaNum->setText(QStringLiteral("公式总数：%1").arg(count));
    Label_LastUpdateDate->setText(QStringLiteral("最后更新：%1").arg(date));
}

void TFormAbout::LinkLabel1LinkClick()
{
    ui().openWithDefaultProgram(QString::fromUtf8(AppConfig::MakerWebSite));
}
