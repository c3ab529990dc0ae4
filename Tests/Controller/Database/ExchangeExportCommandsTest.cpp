// The export, backup and mail commands run headless with scripted panels against a real server:
// what each command writes for its tag, scope, box and password, that a backup is complete or
// says so, and what reaches the mail program. The commands change nothing in the vault, so it
// is built once.
#include "ExchangeCommandsFixture.h"

#include "Platform/BKHelperRunner.h"

#include <sys/stat.h>

// Each test gets a fresh controller on the Banking group in init(). cleanup() drops the alerts,
// the controller and every file written, so the existence checks of one row never see a file left
// by the row before it.
class ExchangeExportCommandsTest : public QObject, protected ExchangeCommandsFixture {
    Q_OBJECT

private slots:
    // The whole case stops at the first failed check, before any vault is opened, when no test
    // server is configured in the environment or the temporary folder could not be made.
    void initTestCase()
    {
        QVERIFY(TestServer::fromEnvironment(&server_));
        QVERIFY(files_.isValid());
        openSourceVault();
    }
    void cleanupTestCase() { closeAll(); }

    // Banking is selected before the controller is made, so every test starts from that group's
    // current view; the data rows count its 10 records.
    void init()
    {
        selectGroup(vault_->groups["Banking"]);
        newController();
    }

    // clearFiles() matters for the rows that check with QFileInfo::exists that nothing was
    // written; a leftover export would make them fail.
    void cleanup()
    {
        alerts_.reset();
        controller_.reset();
        clearFiles();
    }

    // The tag, the scope row and the attachments box decide what is written.
    void exportWritesWhatTagScopeAndBoxSay_data()
    {
        // The tag picks the export command: 1070 gives vRX, 1071 gives the 3.0 format, 1072 gives
        // CSV, as the row names and the file type checks below show.
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("scopeRow");
        QTest::addColumn<bool>("box");
        // kind is compared with countFile().kind. 5 means a package folder holding the file, 0
        // means no file may exist at all, and the other values are what countFile reports for a
        // single file.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("records");   // -1: the records of the current view
        // Tag 1070, scope row 0 and the box on give kind 5: path is then a folder, and the 10
        // Banking records are counted in path + "/Export.vrx".
        QTest::newRow("1070, all, box on: a package") << 1070 << 0 << true << 5 << 10;
        QTest::newRow("1070, all, box off") << 1070 << 0 << false << 4 << 10;
        QTest::newRow("1070, current view without attachments") << 1070 << 1 << true << 4 << -1;
        QTest::newRow("1071, all: always 3.0") << 1071 << 0 << true << 4 << 10;
        QTest::newRow("1072, all: plain CSV") << 1072 << 0 << true << 1 << 10;
        // Scope row 3 is past the panel's scopes. kind 0 makes the test return early after
        // checking that there is no file and no alert at all.
        QTest::newRow("a row outside the scopes exports nothing") << 1070 << 3 << true << 0 << 0;
    }
    void exportWritesWhatTagScopeAndBoxSay()
    {
        QFETCH(int, tag);
        QFETCH(int, scopeRow);
        QFETCH(bool, box);
        QFETCH(int, kind);
        QFETCH(int, records);
        // A record count of -1 is replaced by the size of the current view's export set. It must
        // be between 1 and 9, so this row really differs from the "all" rows that expect 10.
        if (records < 0) {
            records = int(controller_->indexSetForExporting(true).size());
            QVERIFY(records > 0 && records < 10);
        }
        const QString path = files_.filePath(tag == 1072 ? "Export.csv" : "Export.vrx");
        // One scripted panel answer and one empty password pair; the empty pair writes the export
        // without encipherment.
        prompts_->exportAnswers = {exportTo(path, scopeRow, box)};
        prompts_->exportPasswords = {{QString(), QString()}};
        controller_->exportSelectedFile(tag);

        // constLast() is the setup the command just showed. The box is hidden for 1071 and shown
        // but fixed off for 1072.
        const BKExportPanelSetup& setup = prompts_->exportSetups.constLast();
        QCOMPARE(setup.fileType, QString(tag == 1072 ? "csv" : "vrx"));
        QCOMPARE(setup.attachmentsBoxShown, tag != 1071);
        QCOMPARE(setup.attachmentsBoxFixedOff, tag == 1072);
        if (kind == 0) {
            QVERIFY(!QFileInfo::exists(path));
            QCOMPARE(alerts_->messages(), QStringList());
            return;
        }
        // A package is a folder named like the chosen file, holding a file of the same name, for
        // example Export.vrx/Export.vrx.
        const QString file = kind == 5 ? path + "/Export.vrx" : path;
        QCOMPARE(QFileInfo(path).isDir(), kind == 5);
        const FileCount count = countFile(file);
        QCOMPARE(count.kind, kind);
        QCOMPARE(count.records, records);
        // The mail question follows only a written file; in the kind 0 case no alert is shown at
        // all.
        QCOMPARE(alerts_->messages(), QStringList{kMailQuestion});
    }

    // The panel opens on the selection when there is one, else on the current view's records.
    void exportPanelPresetsAScopeThatHoldsRecords()
    {
        // No record is selected at the start, so the first two setups must fall back to the view
        // scope.
        QVERIFY(controller_->indexSetForExporting(false).isEmpty());
        // Nothing is scripted for these panels; only the scope each setup presets is checked.
        controller_->exportSelectedFile(1072);
        controller_->mailSelectedFile();
        // Selecting row 0 gives an export set of exactly one record, so the third panel presets
        // the selection row.
        controller_->mainWindowViews()->listViewTypesTable()->selectRow(0);
        QCOMPARE(controller_->indexSetForExporting(false).size(), 1);
        controller_->exportSelectedFile(1070);
        QCOMPARE(prompts_->exportSetups.size(), 3);
        QCOMPARE(prompts_->exportSetups[0].scopeRow, kExportRowView);
        QCOMPARE(prompts_->exportSetups[1].scopeRow, kExportRowView);
        QCOMPARE(prompts_->exportSetups[2].scopeRow, kExportRowSelection);
    }

    // "Selected records" with nothing selected says so and writes nothing: no file of headers
    // alone, no mail question.
    void selectionOfNothingIsSaidAndWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("export vRX") << "1070";
        QTest::newRow("export CSV") << "1072";
        QTest::newRow("mail") << "mail";
        QTest::newRow("mail selected records") << "mailItems";
    }
    void selectionOfNothingIsSaidAndWritesNothing()
    {
        QFETCH(QString, how);
        // This is a precondition: the selection scope must be empty for the refusal to occur.
        QVERIFY(controller_->indexSetForExporting(false).isEmpty());
        const QString path = files_.filePath("Nothing.vrx");
        prompts_->exportAnswers = {exportTo(path, kExportRowSelection)};
        prompts_->exportPasswords = {{QString(), QString()}};
        // The "how" column names a command; a number is taken as an export tag through toInt().
        if (how == "mail")
            controller_->mailSelectedFile();
        else if (how == "mailItems")
            controller_->mailItems();
        else
            controller_->exportSelectedFile(how.toInt());
        // The refusal comes before any password sheet, which is why exportSheets stays 0. Neither
        // the chosen file nor the mail folder's package appears.
        QCOMPARE(alerts_->messages(), QStringList{"No record is selected. Nothing was exported."});
        QCOMPARE(prompts_->exportSheets, 0);
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(controller_->mailExportFolderPath() + "/Attached_Records.vrx"));
    }

    // The export password follows the password rule; the sheet stays until it is met.
    void exportPasswordSheetKeepsTheRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty: no encipherment") << "" << "" << "";
        QTest::newRow("two different characters") << "ab" << "ab" << "";
        QTest::newRow("one character") << "a" << "a" << kWeakPassword;
        QTest::newRow("the same character twice") << "aa" << "aa" << kWeakPassword;
        // Accented characters and emoji count as one character each, even where they take two
        // UTF-16 units. "🙂🙂" is four units but still counts as the same character twice and is
        // refused, while "🙂🙃" passes.
        QTest::newRow("the same accented character twice") << "éé" << "éé" << kWeakPassword;
        QTest::newRow("the same emoji twice") << "🙂🙂" << "🙂🙂" << kWeakPassword;
        QTest::newRow("two emoji") << "🙂🙃" << "🙂🙃" << "";
        QTest::newRow("confirmation differs") << "ab" << "ba" << kMismatch;
    }
    void exportPasswordSheetKeepsTheRule()
    {
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(QString, refusal);
        const QString path = files_.filePath("Export.vrx");
        prompts_->exportAnswers = {exportTo(path, 0)};
        // Only one pair is scripted. After a refusal the sheet stays open, the next answer ends
        // the export, and no file is left.
        prompts_->exportPasswords = {{password, confirm}};   // then Cancel
        // Tag 1071 is used because it shows no attachments box, so only the password decides what
        // is written.
        controller_->exportSelectedFile(1071);
        if (!refusal.isEmpty()) {
            QCOMPARE(alerts_->messages(), QStringList{refusal});
            QCOMPARE(alerts_->alerts.first().title, QStringLiteral("Ostrevin Darovazivu Alert!"));
            QVERIFY(!QFileInfo::exists(path));
            return;
        }
        QCOMPARE(alerts_->messages(), QStringList{kMailQuestion});
        // Only a non-empty password enciphers the file. Reading it back with that password, or
        // with an empty one, must give all 10 Banking records.
        QCOMPARE(countFile(path).encrypted, !password.isEmpty());
        QCOMPARE(countFile(path, password.toStdString()).records, 10);
    }

    // A backup writes its records completely or says it did not: the commands that delete
    // go on only on true.
    void backupIsCompleteOrFalse_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("fileName");   // empty: the save panel is cancelled
        QTest::addColumn<bool>("passwordGiven");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("alert");
        QTest::newRow("no attachment: 3.0") << "Banking" << "Backup.vrx" << true << true << 4 << "";
        QTest::newRow("an attachment: 4.0") << "Servers" << "Backup.vrx" << true << true << 5 << "";
        // An empty file name scripts no save answer, so the panel is cancelled.
        QTest::newRow("save panel cancelled") << "Banking" << "" << true << false << 0 << "";
        QTest::newRow("password sheet cancelled") << "Banking" << "Backup.vrx" << false << false << 0 << "";
        // The subfolders do not exist, so writing fails. kExportFailed must be the only alert, and
        // backupRecords() returns false.
        QTest::newRow("folder cannot be written")
            << "Banking" << "missing/folder/Backup.vrx" << true << false << 0 << kExportFailed;
    }
    void backupIsCompleteOrFalse()
    {
        QFETCH(QString, group);
        QFETCH(QString, fileName);
        QFETCH(bool, passwordGiven);
        QFETCH(bool, written);
        QFETCH(int, kind);
        QFETCH(QString, alert);
        const OTVRecordList records = recordsOf(group);
        // With an empty name this is the temporary folder itself. The check below skips the
        // existence test in that case, since that folder always exists.
        const QString path = files_.filePath(fileName);
        if (!fileName.isEmpty())
            prompts_->exportAnswers = {exportTo(path)};
        if (passwordGiven)
            prompts_->exportPasswords = {{"backup!", "backup!"}};
        QCOMPARE(controller_->backupRecords(records), written);
        // The backup panel never offers a scope: it writes exactly the records it is given.
        QCOMPARE(prompts_->exportSetups.constFirst().showsScope, false);
        QCOMPARE(alerts_->messages(), alert.isEmpty() ? QStringList() : QStringList{alert});   // no mail question
        if (!written) {
            QVERIFY(fileName.isEmpty() || !QFileInfo::exists(path));
            return;
        }
        // The Servers group holds an attachment, so its backup is a package folder. A backup is
        // always enciphered, here with "backup!", and holds every record of the group.
        const FileCount count = countFile(kind == 5 ? path + "/Backup.vrx" : path, "backup!");
        QCOMPARE(count.kind, kind);
        QVERIFY(count.encrypted);
        QCOMPARE(count.records, int(records.size()));
    }
    // The mail question; on Yes the mail program gets the exported file, a package packed first.
    void mailHandsTheFileOrItsArchiveToTheMailProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("attached");   // relative to the export; empty: no mail
        // Mail Items packs its package as a .tar.gz in the private mail folder; the other rows
        // attach what was written next to the chosen file.
        QTest::newRow("mail items: the package as .tar.gz") << "mailItems" << kBKAlertAlternateReturn
                                                            << "Attached_Records.vrx.tar.gz";
        QTest::newRow("export CSV, then Yes") << "csv" << kBKAlertAlternateReturn << "Export.csv";
        QTest::newRow("mail a vRX 4.0 export") << "mailSelected" << kBKAlertAlternateReturn << "Mail.vrx.tar.gz";
        // The default answer, No, must start no mail program at all.
        QTest::newRow("No") << "csv" << kBKAlertDefaultReturn << "";
    }
    void mailHandsTheFileOrItsArchiveToTheMailProgram()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(QString, attached);
        QTemporaryDir bin;
        const QString argsFile = bin.filePath("args");
        QVERIFY(writeAll(bin.filePath("xdg-email"),
                         QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n")
                             .arg(argsFile)
                             .toUtf8()));
        QFile::setPermissions(bin.filePath("xdg-email"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);

        // The selection: the Servers group, whose router has an attachment.
        controller_->mainWindowViews()->selectGroupWithUID(vault_->groups["Servers"]->mGroupUID());
        // View 1 with every row selected gives the Servers group's two records; its router carries
        // the attachment the archive must hold.
        controller_->changeView(1);
        controller_->mainWindowViews()->listViewTypesTable()->selectAll();
        QCOMPARE(controller_->indexSetForExporting(false).size(), 2);
        alerts_->answers = {answer};
        QString folder = files_.path();
        if (how == "mailItems") {
            controller_->mailItems();
            folder = controller_->mailExportFolderPath();
            // The Mail Items package lies under the attachment folder, not where the user saves
            // exports.
            QVERIFY(folder.startsWith(controller_->attachmentFolderPath() + "/"));
        } else if (how == "csv") {
            prompts_->exportAnswers = {exportTo(files_.filePath("Export.csv"), 2)};
            controller_->exportSelectedFile(1072);
        } else {
            prompts_->exportAnswers = {exportTo(files_.filePath("Mail.vrx"), 2)};
            prompts_->exportPasswords = {{"mail!", "mail!"}};
            controller_->mailSelectedFile();
        }
        QCOMPARE(alerts_->alerts.size(), 1);
        QCOMPARE(alerts_->alerts.first().title, QStringLiteral("Send Mail"));
        QCOMPARE(alerts_->alerts.first().message, kMailQuestion);
        QCOMPARE(alerts_->alerts.first().defaultButton, QStringLiteral("No"));
        // The launch is awaited with a timeout below, so here a short wait gives an unwanted
        // launch time to show before its absence is checked.
        if (attached.isEmpty()) {
            QTest::qWait(200);
            QVERIFY(!QFileInfo::exists(argsFile));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(argsFile), 5000);
            const QString file = folder + "/" + attached;
            // Exactly two arguments reach the mail program: "--attach" and the full path.
            QCOMPARE(QString::fromUtf8(readAll(argsFile)), "--attach\n" + file + "\n");
            if (attached.endsWith(".tar.gz")) {
                QProcess tar;
                tar.start("tar", {"-tzf", file});
                QVERIFY(tar.waitForFinished());
                // chopped(7) removes ".tar.gz": "Mail.vrx.tar.gz" becomes "Mail.vrx". The archive
                // must hold Mail.vrx/Mail.vrx and exactly one .ofa file under Files.
                const QString package = attached.chopped(7);
                const QStringList members = QString::fromUtf8(tar.readAllStandardOutput()).split('\n');
                QVERIFY(members.contains(package + "/" + package));
                QVERIFY(members.filter(QRegularExpression("/Files/.+\\.ofa$")).size() == 1);
            }
        }
        qputenv("PATH", path);
    }

    // A mail program that starts but cannot take the file (xdg-email finds no mail program and
    // ends with 3) is reported in plain words, with the file to attach by hand; a file of Mail
    // Items lies in the private folder that is removed at quit, which the user is told.
    void aMailProgramThatFailsIsReported_data()
    {
        QTest::addColumn<bool>("mailItems");
        QTest::newRow("an export where the user saved it") << false;
        QTest::newRow("mail items, from the private folder") << true;
    }
    void aMailProgramThatFailsIsReported()
    {
        QFETCH(bool, mailItems);
        QTemporaryDir bin;
        QVERIFY(writeAll(bin.filePath("xdg-email"), "#!/bin/sh\nexit 3\n"));
        QFile::setPermissions(bin.filePath("xdg-email"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        alerts_->answers = {kBKAlertAlternateReturn};
        QString file = files_.filePath("Export.csv");
        QString note;
        if (mailItems) {
            controller_->mainWindowViews()->selectGroupWithUID(vault_->groups["Servers"]->mGroupUID());
            controller_->changeView(1);
            controller_->mainWindowViews()->listViewTypesTable()->selectAll();
            controller_->mailItems();
            file = controller_->mailExportFolderPath() + "/Attached_Records.vrx.tar.gz";
            note = "\nThe file is in a private folder that is removed when Ostrevin Darovazivu quits: attach it, or "
                   "copy it elsewhere, before you quit.";
        } else {
            prompts_->exportAnswers = {exportTo(file, 0)};
            controller_->exportSelectedFile(1072);
        }
        // The failure is reported after the mail program ends, so the test waits up to 5 s for the
        // second message, which follows the mail question.
        QTRY_COMPARE_WITH_TIMEOUT(alerts_->messages().size(), 2, 5000);
        QCOMPARE(alerts_->messages().last(),
                 "No mail program could take the exported file. You can attach it to a mail yourself:\n" + file + note);
        // The helper must be idle before PATH is restored and the next test starts.
        QTRY_VERIFY(!BKHelperRunner::isBusy());
        qputenv("PATH", path);
    }

    // Every file that carries vault values out (exports of each kind, a package's attachment
    // files, backups, the archive that is mailed) is its owner's only, from the first byte:
    // whatever the umask, and also over an existing file that others could read.
    void everyFileThatLeavesTheVaultIsTheOwnersOnly_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain vRX export") << "1070" << "Plain.vrx";
        QTest::newRow("vRX 3.0 export") << "1071" << "Three.vrx";
        QTest::newRow("CSV export of every password") << "1072" << "Every.csv";
        QTest::newRow("package with attachments") << "package" << "Package.vrx";
        QTest::newRow("backup") << "backup" << "Backup.vrx";
        QTest::newRow("archive for mail") << "mail" << "Mail.vrx";
    }
    void everyFileThatLeavesTheVaultIsTheOwnersOnly()
    {
        QFETCH(QString, how);
        QFETCH(QString, name);
        // With umask 022 a default file would be created 644. Checking for 600 therefore shows
        // that the code sets the mode itself; ::umask returns the old mask for restoring.
        const mode_t umaskBefore = ::umask(022);
        const QString path = files_.filePath(name);
        // For single-file outputs a 644 file is made at the path first, so the write must also
        // narrow a file that already exists. Packages and mail write a folder, so none is made
        // there.
        if (how != "package" && how != "mail") {
            QVERIFY(writeAll(path, "readable by all"));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::ReadOther));
        }
        QTemporaryDir bin;
        QVERIFY(writeAll(bin.filePath("xdg-email"), "#!/bin/sh\nexit 0\n"));
        QFile::setPermissions(bin.filePath("xdg-email"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray pathVariable = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + pathVariable);

        QStringList written;
        if (how == "backup") {
            prompts_->exportAnswers = {exportTo(path)};
            prompts_->exportPasswords = {{"backup!", "backup!"}};
            QVERIFY(controller_->backupRecords(recordsOf("Banking")));
            written = {path};
        } else if (how == "mail") {
            controller_->mainWindowViews()->selectGroupWithUID(vault_->groups["Servers"]->mGroupUID());
            controller_->changeView(1);
            controller_->mainWindowViews()->listViewTypesTable()->selectAll();
            alerts_->answers = {kBKAlertAlternateReturn};
            prompts_->exportAnswers = {exportTo(path, 2)};
            prompts_->exportPasswords = {{"mail!", "mail!"}};
            controller_->mailSelectedFile();
            // Packing and launching run in the helper, so the archive is only checked once the
            // helper is idle.
            QTRY_VERIFY(!BKHelperRunner::isBusy());
            written = {path + ".tar.gz", path + "/" + name};
        } else {
            const bool package = how == "package";
            prompts_->exportAnswers = {exportTo(path, 0, package)};
            prompts_->exportPasswords = {{QString(), QString()}};
            controller_->exportSelectedFile(package ? 1070 : how.toInt());
            written = {package ? path + "/" + name : path};
        }
        if (how == "package" || how == "mail") {
            // A package's attachments lie in its Files folder. The list must not be empty, or the
            // loop would check nothing.
            const QStringList sideFiles = QDir(path + "/Files").entryList(QDir::Files);
            QVERIFY(!sideFiles.isEmpty());
            for (const QString& side : sideFiles)
                written.append(path + "/Files/" + side);
        }
        ::umask(umaskBefore);
        qputenv("PATH", pathVariable);
        for (const QString& file : written) {
            struct stat info = {};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
            // Only the permission bits are kept and shown in octal; a 0644 file gives "644", which
            // fails against "600". The path is added so a failure names the file.
            QCOMPARE(QString::number(info.st_mode & 0777, 8) + " " + file, "600 " + file);
        }
    }

    // A mail program that cannot be started is reported.
    void aMailProgramThatDoesNotStartIsReported()
    {
        // The recording mailer keeps the paths it is given. With succeeds false the launch fails,
        // so the failure alert must follow the mail question.
        RecordingMailer mailer;
        mailer.succeeds = false;
        alerts_->answers = {kBKAlertAlternateReturn};
        prompts_->exportAnswers = {exportTo(files_.filePath("Export.csv"), 0)};
        controller_->exportSelectedFile(1072);
        QCOMPARE(mailer.mailed, QStringList{files_.filePath("Export.csv")});
        QCOMPARE(alerts_->messages(), (QStringList{kMailQuestion, "The mail program could not be started."}));
    }
};

// QTEST_MAIN supplies the application object and runs every private slot as a test.
QTEST_MAIN(ExchangeExportCommandsTest)
#include "ExchangeExportCommandsTest.moc"
