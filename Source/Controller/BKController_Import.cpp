/*
 * Imports record files into the group selected in the views. importSelectedFile and importFile
 * choose the route by menu tag or file suffix: vRX goes through importVRXFile, which resolves
 * package folders, and CSV goes straight to importExchangeFile, where every route ends.
 * importExchangeFile opens the file through a delegate for the selected group, asks for a password
 * when the file is enciphered, and runs the import on a worker behind a cancellable progress
 * panel. Refusals, cancellation and partial results are reported there, and both entry points
 * refresh the views afterwards whatever the outcome.
 */
#include "BKController.h"

#include "BKExchangeProgress.h"
#include "BKMainWindowViews.h"

#include "Model/BKGroup.h"
#include "Model/Database_Engine/OTVDataBase.h"
#include "Model/OTVPermissionWords.h"
#include "Model/OTVUserRights.h"
#include "Model/vRX/CvRXImporter.h"
#include "Model/vRX/Vault/OTVvRXImportDelegate.h"
#include "Platform/BKLocalization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Shown for a path that is no regular file, for a file the importer cannot open, and for an
// unknown suffix.
const char* const kInvalidImportFile = "Import failed. Invaild import file name.";

// About how many lines the file holds: the bar's end. Quoted line breaks make it a little
// long, which the panel allows for.
int estimatedLines(const QString& path)
{
    QFile file(path);
    // An unreadable file gives 0 as the bar's end.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int lines = 0;
    while (!file.atEnd()) {
        // Reads 1 MiB at a time, so memory stays bounded: a 3 MiB file takes three reads. Only
        // '\r' bytes are counted as line ends.
        const QByteArray chunk = file.read(1 << 20);
        lines += int(chunk.count('\r'));
    }
    return lines;
}

} // namespace

bool BKController::hasGroupToImportInto()
{
    // Without views there is no selection, which is treated the same as having no group.
    const std::shared_ptr<BKGroup> group = mViews_ ? mViews_->selectedGroup() : nullptr;
    if (!group) {
        BKRunAlertPanel(BKLocalizedString("Ostrevin  Darovazivu Alert"),
                        BKLocalizedString(" You should have atleast one Group to import records."),
                        BKLocalizedString("OK"));
        return false;
    }
    // An import adds records to the group: it must take them.
    if (!checkForRecordPermissionFor(kPermissionAdd, group)) {
        showAlertPanelWithTitle(
            {}, BKLocalizedString("You may not add records to the group \"%1\". Nothing was imported.")
                    .arg(group->mGroupName()),
            BKLocalizedString("OK"));
        return false;
    }
    return true;
}

void BKController::refreshViewsAfterImport()
{
    if (!mViews_)
        return;
    mViews_->updateGroupUIControl();
    mViews_->initTypesUIControl();
    mViews_->updateTables();
    // Re-sends the selection so the properties pane matches the row selected after the tables
    // reloaded.
    emit mViews_->selectedRecordChanged(mViews_->itemPropertiesForTableViewSelectedRow());
}

void BKController::importSelectedFile(int tag)
{
    // A restore needs the restore permission and the two imports need the import permission; any
    // other tag does nothing.
    if ((tag != kImportVRXTag && tag != kImportCSVTag && tag != kRestoreTag) ||
        !checkForDataPermissionFor(tag == kRestoreTag ? kDataPermissionRestore : kDataPermissionImport))
        return;
    // Checked before the open panel, so the user never picks a file that cannot be imported
    // anyway.
    if (!hasGroupToImportInto())
        return;
    const QString path = exchangePrompts().runOpenPanel(QString::fromLatin1(tag == kImportCSVTag ? "csv" : "vrx"));
    // An empty path means the open panel was cancelled.
    if (path.isEmpty())
        return;
    if (tag == kImportVRXTag) {
        importVRXFile(path, false);
    } else if (tag == kImportCSVTag) {
        importExchangeFile(path);
    } else {
        // A restore adds the file's records to the selected group; it removes nothing.
        const QString message =
            BKLocalizedString("This operation will destroy the current contents of the database and restore the "
                              "selected database.")
            + QLatin1Char('\n') + BKLocalizedString(" Are you sure you want to do this? ");
        // Only the alternate button ("Yes") goes on to the restore.
        if (BKRunAlertPanel({}, message, BKLocalizedString("No"), BKLocalizedString("Yes")) != kBKAlertAlternateReturn)
            return;
        importVRXFile(path, true);
    }
    // Reached whether the import succeeded or failed.
    refreshViewsAfterImport();
}

bool BKController::importVRXFile(const QString& path, bool forRestore)
{
    // Checked again because importFile calls this directly, without importSelectedFile's checks.
    if (!checkForDataPermissionFor(forRestore ? kDataPermissionRestore : kDataPermissionImport))
        return false;
    if (!hasGroupToImportInto())
        return false;
    const QFileInfo info(path);
    // A version 4.0 package is a folder holding the file of its own name.
    const QString file = info.isDir() ? QDir(path).filePath(info.fileName()) : path;
    // For example, a package folder "Data.vrx" is read as "Data.vrx/Data.vrx". If that file is
    // missing, the invalid-name alert is shown.
    if (!QFileInfo(file).isFile()) {
        showAlertPanelWithTitle({}, kInvalidImportFile, BKLocalizedString("OK"));
        return false;
    }
    return importExchangeFile(file);
}

// Any record file: the importer reads it by its own kind, so a CSV command given an
// enciphered vRX file still asks for the password instead of importing cipher text.
bool BKController::importExchangeFile(const QString& filePath)
{
    if (!hasGroupToImportInto())
        return false;
    const std::string file = QFile::encodeName(filePath).toStdString();
    // mViews_ is set here, because hasGroupToImportInto just found a selected group through it.
    OTVvRXImportDelegate delegate(file, mViews_->selectedGroup(), attachmentFolderPath(), store_);
    const bool mayAddTypes = userRights().mayChangeTypes(kPermissionAdd);
    delegate.SetMayAddTypes(mayAddTypes);
    // The importer reports to this wrapper, which counts lines for the bar and carries the cancel
    // flag.
    BKCancellableImportDelegate cancellable(delegate);
    std::unique_ptr<CvRXImporter> importer;
    try {
        importer = std::make_unique<CvRXImporter>(file, &cancellable);
    } catch (const std::exception&) {
        // Empty or unreadable: nothing to read records from.
        showAlertPanelWithTitle({}, kInvalidImportFile, BKLocalizedString("OK"));
        return false;
    }
    // The delegate can refuse the file as soon as it has been opened. The reason is then shown and
    // nothing is imported.
    if (!delegate.Refusal().isEmpty()) {
        showAlertPanelWithTitle({}, delegate.Refusal(), BKLocalizedString("OK"));
        return false;
    }
    std::string password;
    if (importer->IsFileEncrypted()) {
        const std::optional<QString> typed = exchangePrompts().runImportPasswordSheet([this, &file](const QString& text) {
            bool matches = false;
            try {
                // A check that throws counts as a wrong password, so the sheet stays open.
                matches = CvRXImporter::DoesPasswordMatch(file, text.toStdString());
            } catch (const std::exception&) {
            }
            if (!matches)
                showAlertPanelWithTitle({}, "That is not the correct password for this import file.",
                                        BKLocalizedString("OK"));
            return matches;
        });
        // Cancelling the password sheet ends the import without writing anything.
        if (!typed)
            return false;
        password = typed->toStdString();
    }
    // Estimated before the worker starts, so it serves as the fixed total of the progress pair.
    const int lines = estimatedLines(filePath);
    QStringList typesRefused;
    runExchangeWorkerAndWait(
        BKLocalizedString("Importing Data..."),
        [this, &importer, &delegate, &password, &file, mayAddTypes, &typesRefused] {
            // Types the user may not add stop the import before anything is written.
            if (!mayAddTypes) {
                // The survey runs on the worker before Import. A non-empty list ends the work with
                // nothing written, and the list is reported after the worker returns.
                typesRefused = OTVImportTypeSurvey::TypesAddedByImporting(file, password, store_);
                if (!typesRefused.isEmpty())
                    return;
            }
            // The batches of records share their prepared statements.
            const OTVDataBase::KeptStatements kept(store_);
            delegate.Import(*importer, password);
        },
        [&cancellable, lines] { return std::pair{cancellable.linesDone(), lines}; },
        [&cancellable] { cancellable.cancel(); });

    // A refusal by type is checked first, since in that case nothing was imported and the cancel
    // message would not apply. With two types A and B, the message quotes "A", "B".
    if (!typesRefused.isEmpty()) {
        showAlertPanelWithTitle(
            {},
            BKLocalizedString(typesRefused.size() == 1
                                  ? "You may not add record types, and the file holds records of the type \"%1\", "
                                    "which this vault does not have. Nothing was imported."
                                  : "You may not add record types, and the file holds records of the types \"%1\", "
                                    "which this vault does not have. Nothing was imported.")
                .arg(typesRefused.join(QStringLiteral("\", \""))),
            BKLocalizedString("OK"));
        return false;
    }

    // Records imported before the cancel are kept; the message gives their count.
    if (cancellable.isCancelled()) {
        showAlertPanelWithTitle({},
                                BKLocalizedString("The import was cancelled. %1 records were imported.")
                                    .arg(delegate.ImportedCount()),
                                BKLocalizedString("OK"));
        return false;
    }
    // The import counts as whole only when there was no refusal, no failed record, no missing
    // attachment and no interruption. Otherwise the delegate's summary is shown and false is
    // returned.
    const bool whole = delegate.Refusal().isEmpty() && delegate.FailedCount() == 0 &&
                       delegate.MissingAttachments() == 0 && !delegate.Interrupted();
    if (!whole)
        showAlertPanelWithTitle({}, delegate.Summary(), BKLocalizedString("OK"));
    return whole;
}

// An exchange file handed to the application (at launch, once the user agreed).
void BKController::importFile(const QString& path)
{
    if (!checkForDataPermissionFor(kDataPermissionImport))
        return;
    // The suffix is compared in lower case, so "Data.VRX" takes the vRX route.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vrx"))
        importVRXFile(path, false);
    else if (suffix == QLatin1String("csv"))
        importExchangeFile(path);
    else
        showAlertPanelWithTitle({}, kInvalidImportFile, BKLocalizedString("OK"));
    // Runs even after an unknown suffix has been refused.
    refreshViewsAfterImport();
}
