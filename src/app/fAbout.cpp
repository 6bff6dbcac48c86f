/*
 * Builds the About dialog: one tab with the logo, name, version, build and links to the product's
 * mail and web addresses, and a second tab listing catalogue programs. Execute sizes the dialog,
 * centres it over its owner and runs it through ExecModal.
 */
#include "app/fAbout.h"

#include "app/cGlobal.h"
#include "app/fFormPlacement.h"
#include "app/fSplash.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel* Link(const QString& html)
{
    // Links open in the desktop's default handler rather than inside the label.
    auto* label = new QLabel(html);
    label->setOpenExternalLinks(true);
    // Lets the mouse and keyboard follow the links as in a browser.
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    return label;
}

}  // namespace

TfmAbout::TfmAbout(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmAbout"));
    // The title also carries the version text.
    setWindowTitle(QStringLiteral("About Quorvane Tomekeep ") + VersionText());

    auto* about = new QWidget;
    auto* aboutLayout = new QVBoxLayout(about);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("imLogo"));
    logo->setPixmap(TfmSplash::Logo(96));
    logo->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("<h2>Tomekeep</h2>"));
    name->setObjectName(QStringLiteral("laName"));
    auto* version = new QLabel(QStringLiteral("Version ") + VersionText());
    version->setObjectName(QStringLiteral("laVersion"));
    auto* build = new QLabel(QStringLiteral("(Build %1)").arg(BuildText()));
    build->setObjectName(QStringLiteral("laBuild"));
    for (QLabel* label : {name, version, build})
        label->setAlignment(Qt::AlignCenter);
    aboutLayout->addWidget(logo);
    aboutLayout->addWidget(name);
    aboutLayout->addWidget(version);
    aboutLayout->addWidget(build);
    // The address is HTML-escaped so characters such as & or < cannot break the markup.
    aboutLayout->addWidget(
        Link(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(ProductMailAddress().toHtmlEscaped())));
    // The link text is only the host part of the web address, while the full address is the
    // target.
    aboutLayout->addWidget(Link(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(ProductWebAddress().toHtmlEscaped(), QUrl(ProductWebAddress()).host().toHtmlEscaped())));

    auto* products = new QWidget;
    auto* productsLayout = new QVBoxLayout(products);
    productsLayout->addWidget(new QLabel(QStringLiteral("Catalogue programs for collectors:")));
    productsLayout->addWidget(Link(QStringLiteral("<a href=\"%1\">Tomekeep</a>, for your books")
                                       .arg(MakerWebPage(QStringLiteral("book/")).toHtmlEscaped())));
    productsLayout->addStretch();

    auto* pages = new QTabWidget;
    pages->setObjectName(QStringLiteral("pcAbout"));
    pages->addTab(about, QStringLiteral("About"));
    pages->addTab(products, QStringLiteral("Products"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addWidget(buttons);
}

int TfmAbout::Execute(QWidget* owner)
{
    TfmAbout about(owner);
    // Sized before centring, so the position is worked out from the dialog's final size.
    about.adjustSize();
    CenterOver(&about, owner);
    // Returns mrOK on OK and mrCancel when the dialog is closed any other way.
    return ExecModal(about);
}
