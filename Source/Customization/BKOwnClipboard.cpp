#include "BKOwnClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace {

// The clipboard deletes the data it was given once something else is copied.
QPointer<QMimeData>& ownCopy()
{
    static QPointer<QMimeData> data;
    return data;
}

// X11 knows who holds the selection; platforms without one never hold anything there.
class PlatformSelection final : public BKPrimarySelection {
public:
    bool holdsOwnText() const override
    {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard->supportsSelection() && clipboard->ownsSelection()
               && !clipboard->text(QClipboard::Selection).isEmpty();
    }
    void clear() override { QGuiApplication::clipboard()->clear(QClipboard::Selection); }
};

BKPrimarySelection*& selectionInUse()
{
    static BKPrimarySelection* selection = nullptr;
    return selection;
}

} // namespace

void BKCopyToClipboard(const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    // Known as ours before the clipboard tells of the change.
    ownCopy() = data;
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

bool BKClipboardHoldsOwnCopy()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QPointer<QMimeData>& own = ownCopy();
    return (own && clipboard->mimeData(QClipboard::Clipboard) == own.data()) || clipboard->ownsClipboard();
}

BKPrimarySelection& BKPrimarySelection::current()
{
    static PlatformSelection platform;
    BKPrimarySelection* set = selectionInUse();
    return set ? *set : platform;
}

void BKPrimarySelection::setCurrent(BKPrimarySelection* selection)
{
    selectionInUse() = selection;
}

void BKClearOwnCopies()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (BKClipboardHoldsOwnCopy() && !clipboard->text().isEmpty())
        clipboard->clear(QClipboard::Clipboard);
    BKPrimarySelection& selection = BKPrimarySelection::current();
    if (selection.holdsOwnText())
        selection.clear();
}
