#pragma once

#include <QString>

// The application's own copies to the clipboard, told apart from what other programs put there,
// whatever window has focus: only those are ever cleared.

// Puts `text` on the clipboard as the application's own copy.
void BKCopyToClipboard(const QString& text);

// Whether the clipboard holds a copy the application made: through BKCopyToClipboard, or
// through its own widgets where the platform tells (X11 knows the clipboard's owner).
bool BKClipboardHoldsOwnCopy();

// The X11 primary selection (middle-click paste): text selected in the application's text
// fields lands there, a password too, and stays there after the clipboard was cleared.
class BKPrimarySelection {
public:
    virtual ~BKPrimarySelection() = default;
    // The selection holds text, selected in one of the application's own widgets.
    virtual bool holdsOwnText() const = 0;
    virtual void clear() = 0;

    // The selection the clearing works on: the platform's (one that never holds anything where
    // the platform has no selection), or the one a test set; nullptr gives the platform's back.
    static BKPrimarySelection& current();
    static void setCurrent(BKPrimarySelection* selection);
};

// Empties the clipboard and the primary selection where they hold what the application put
// there; what another program put there stays.
void BKClearOwnCopies();
