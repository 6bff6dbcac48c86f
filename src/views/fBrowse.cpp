/*
 * Shows a list of items one at a time in a modal dialog, as read-only boxes, one for each field in
 * a field list. That field list is read from the settings and written back to them, separately for
 * each item kind. The constructor builds the toolbar, the scrolling box area and a hidden info
 * panel. It then loads the field list, builds the boxes and shows the start item. Every step goes
 * through Go, which moves the shared TBrowsePosition, enables the buttons from it and fills the
 * boxes for the new position.
 */
#include "views/fBrowse.h"

#include "app/cGatherixPrefs.h"
#include "app/dGlobal.h"
#include "app/fFormPlacement.h"
#include "export/fSelectFields.h"
#include "model/cData_FieldRefs.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The settings section for this window's own values, here the info panel's height.
const QString Section = QStringLiteral("fmBrowse");
// Dynamic property on each field box that holds the ID of the field it shows; ShowItem reads it
// back to find the field, not relying on box order.
const char* const FieldProperty = "fieldID";

}  // namespace

// FPosition is built from the item count and the start index; the field list exists here but stays
// unfilled until the settings are read below.
TfmBrowse::TfmBrowse(TRootItem& root, const QList<TDataItem*>& items, int itemKind, QWidget* owner, int start)
    : QDialog(owner), btClose(new QToolButton), sbFields(new QScrollArea), pnInfo(new QWidget),
      sbStatus(new QStatusBar), FItems(items), FItemKind(itemKind), FPosition(int(items.size()), start),
      FFields(std::make_unique<TColumnFieldRefList>(&root, itemKind))
{
    setObjectName(QStringLiteral("fmBrowse"));
    setWindowTitle(QStringLiteral("Browse Current List"));
    resize(380, 480);
    auto* toolbar = new QToolBar;
    toolbar->setObjectName(QStringLiteral("tbBrowse"));
    // Adds a toolbar action with an icon from the global module, using the hint as both its text
    // and its tooltip.
    auto action = [&](const char* name, const char* hint, const char* icon) {
        QAction* made =
            toolbar->addAction(TdmGlobal::ActionIcon(QLatin1String(icon)), QString::fromLatin1(hint));
        made->setObjectName(QLatin1String(name));
        made->setToolTip(QString::fromLatin1(hint));
        return made;
    };
    acFirst = action("acFirst", "First", "go-first");
    acPrevious = action("acPrevious", "Previous", "go-previous");
    acNext = action("acNext", "Next", "go-next");
    acLast = action("acLast", "Last", "go-last");
    toolbar->addSeparator();
    acFields = action("acFields", "Fields", "format-justify-fill");
    toolbar->addSeparator();
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setText(QStringLiteral("&Close"));
    toolbar->addWidget(btClose);
    // Each button hands Go the position step it makes, so the buttons and boxes are refreshed
    // after every move.
    connect(acFirst, &QAction::triggered, this, [this] { Go(&TBrowsePosition::First); });
    connect(acPrevious, &QAction::triggered, this, [this] { Go(&TBrowsePosition::Previous); });
    connect(acNext, &QAction::triggered, this, [this] { Go(&TBrowsePosition::Next); });
    connect(acLast, &QAction::triggered, this, [this] { Go(&TBrowsePosition::Last); });
    connect(acFields, &QAction::triggered, this, &TfmBrowse::acFieldsExecute);
    // accept ends in done, so closing saves the field list and the info height.
    connect(btClose, &QToolButton::clicked, this, &QDialog::accept);

    sbFields->setObjectName(QStringLiteral("sbFields"));
    sbFields->setWidgetResizable(true);
    sbFields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    // The book program has nothing to show there.
    pnInfo->setFixedHeight(
        Prefs().Settings().ReadInteger(Section, QStringLiteral("InfoHeight"), 50, 0, 10000));
    pnInfo->hide();
    sbStatus->setObjectName(QStringLiteral("sbStatus"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(sbFields, 1);
    layout->addWidget(pnInfo);
    layout->addWidget(sbStatus);

    // The field list must be loaded before BuildFieldBoxes, which makes one box per field in it.
    FFields->ReadFromSettings(Prefs().Settings(), BrowseFieldsKey(itemKind));
    BuildFieldBoxes();
    // A null step leaves the position as constructed and only sets the buttons and shows the start
    // item.
    Go(nullptr);
}

TfmBrowse::~TfmBrowse() = default;

int TfmBrowse::Execute(TRootItem& root, const QList<TDataItem*>& items, int itemKind, QWidget* owner,
                       int start)
{
    // The form lives on the stack; its position is read after the modal run and before it is
    // destroyed.
    TfmBrowse form(root, items, itemKind, owner, start);
    ExecModal(form);
    return form.FPosition.Position();
}

// Saves under the item kind's key, so books and sections keep separate field choices.
void TfmBrowse::done(int result)
{
    TSettingsStore& settings = Prefs().Settings();
    FFields->WriteToSettings(settings, BrowseFieldsKey(FItemKind));
    settings.WriteInteger(Section, QStringLiteral("InfoHeight"), pnInfo->height());
    QDialog::done(result);
}

void TfmBrowse::BuildFieldBoxes()
{
    auto* boxes = new QWidget;
    auto* layout = new QVBoxLayout(boxes);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    // Read from the dialog once, so every box gets the dialog's button colour as its background
    // instead of the usual edit colour.
    const QPalette face = palette();
    for (int i = 0; i < FFields->Count(); ++i) {
        TDataField* field = FFields->Ref(i)->Field;
        auto* label = new QLabel(field->GetDisplayName());
        auto* box = new QLineEdit;
        // The object name carries the field ID, e.g. "edField12" for field 12.
        box->setObjectName(QStringLiteral("edField%1").arg(field->ID));
        box->setProperty(FieldProperty, field->ID);
        box->setReadOnly(true);
        QPalette buttonFace = box->palette();
        buttonFace.setColor(QPalette::Base, face.color(QPalette::Button));
        box->setPalette(buttonFace);
        layout->addWidget(label);
        layout->addWidget(box);
        layout->addSpacing(2);
    }
    // The stretch keeps the boxes packed at the top when they fill less than the area.
    layout->addStretch();
    sbFields->setWidget(boxes);  // frees the boxes shown before
}

QList<QLineEdit*> TfmBrowse::FieldBoxes() const
{
    // Before the first BuildFieldBoxes the area has no widget, so the list is empty.
    return sbFields->widget() ? sbFields->widget()->findChildren<QLineEdit*>() : QList<QLineEdit*>();
}

void TfmBrowse::ShowItem()
{
    const int position = FPosition.Position();
    // An out-of-range position, e.g. with an empty item list, leaves the boxes and the status as
    // they were.
    if (position < 0 || position >= FItems.size())
        return;
    TDataItem* item = FItems.at(position);
    TRootItem* root = item->GetRoot();
    for (QLineEdit* box : FieldBoxes())
        if (const TDataField* field = root->FieldByID(box->property(FieldProperty).toInt()))
            box->setText(item->GetValueAsString(field));
    sbStatus->showMessage(FPosition.StatusText());
}

void TfmBrowse::Go(void (TBrowsePosition::*step)())
{
    // FPosition moves before the buttons are read from it.
    if (step)
        (FPosition.*step)();
    // First and Previous share CanGoBack; Next and Last share CanGoOn.
    acFirst->setEnabled(FPosition.CanGoBack());
    acPrevious->setEnabled(FPosition.CanGoBack());
    acNext->setEnabled(FPosition.CanGoOn());
    acLast->setEnabled(FPosition.CanGoOn());
    ShowItem();
}

void TfmBrowse::acFieldsExecute()
{
    // A cancelled choice leaves the boxes alone; otherwise they are rebuilt for the new list and
    // refilled for the current item.
    if (!SelectFields(*FFields, QStringLiteral("for Browse Screen"), this))
        return;
    BuildFieldBoxes();
    ShowItem();
}
