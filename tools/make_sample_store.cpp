// make-sample-store: writes a realistic message-store file for trying the program out, for
// tests and for benchmarks.

#include "tools/sample_store/sample_store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// Shown by --help as the application description. Its promises about duplicates and repeatability
// rest on WriteSampleStore and the generator, so the text must follow any change there.
constexpr const char* kDescription =
    "Writes a new message-store file at OUTPUT with a folder tree like a mail client's\n"
    "(Inbox with sub-folders, Sent Items, Drafts, Outbox, Deleted Items, Junk E-mail,\n"
    "Calendar, Contacts, Tasks, Notes, Journal) filled with realistic items of every class:\n"
    "mails with and without Internet headers and attachments, appointments, contacts,\n"
    "tasks, notes and journal entries. A share of the items are exact duplicates of earlier\n"
    "ones, about half in the same folder as their original and half in another folder.\n"
    "No two originals agree in both subject and body: criteria that include both Subject\n"
    "and Text, searched across the whole file, find exactly the planted duplicates. Subject\n"
    "alone or Text alone can find more (contacts share names, short bodies repeat).\n"
    "The same seed, item count and share always give the same content.\n"
    "OUTPUT must not exist yet; open the file in the wizard like any store file.";

} // namespace

// Parses the options, leaves range checks to WriteSampleStore and prints one summary line. Exit
// code 2 is a usage error found here, 1 is a refusal or failure of WriteSampleStore, and 0 is
// success.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("make-sample-store"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    // Each option takes a value and carries its default as a string, so parser.value returns the
    // default when the option is absent and the conversions below always have text to parse.
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the content (default 1)."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption items(QStringLiteral("items"),
                                   QStringLiteral("Number of items (default 1000)."),
                                   QStringLiteral("count"), QStringLiteral("1000"));
    const QCommandLineOption duplicates(
        QStringLiteral("duplicates"),
        QStringLiteral("Share of items that are exact duplicates, 0 to 0.9 (default 0.1)."),
        QStringLiteral("share"), QStringLiteral("0.1"));
    // Has no default. The empty value makes WriteSampleStore use the file name without a .pst
    // ending.
    const QCommandLineOption name(
        QStringLiteral("name"),
        QStringLiteral("Display name of the store (default: the file name without .pst)."),
        QStringLiteral("text"));
    parser.addOptions({seed, items, duplicates, name});
    parser.addPositionalArgument(QStringLiteral("OUTPUT"),
                                 QStringLiteral("Path of the store file to write."));
    // QCommandLineParser::process prints help or an error and exits on --help or an unknown
    // option, so the code below only sees parsed input.
    parser.process(app);

    const QStringList outputs = parser.positionalArguments();
    if (outputs.size() != 1) {
        err << "make-sample-store: give exactly one OUTPUT path (see --help).\n";
        return 2;
    }
    bool seedOk = false;
    bool itemsOk = false;
    bool shareOk = false;
    SampleStoreOptions options;
    options.seed = parser.value(seed).toUInt(&seedOk);
    options.items = parser.value(items).toInt(&itemsOk);
    options.duplicateShare = parser.value(duplicates).toDouble(&shareOk);
    options.displayName = parser.value(name);
    if (!seedOk || !itemsOk || !shareOk) {
        err << "make-sample-store: --seed, --items and --duplicates take numbers (see --help).\n";
        return 2;
    }

    QString error;
    SampleStoreSummary summary;
    // On failure, error holds the StoreError message; summary is written only on success.
    if (!WriteSampleStore(outputs.front(), options, &error, &summary)) {
        err << "make-sample-store: " << error << '\n';
        return 1;
    }
    // For example, --items 1000 --duplicates 0.1 reports 100 duplicates, split by coin flip
    // between the same-folder and other-folder counts.
    out << "Wrote " << outputs.front() << ": " << summary.items << " items in " << summary.folders
        << " folders, " << summary.duplicates << " of them duplicates ("
        << summary.duplicatesInSameFolder << " in the folder of their original, "
        << summary.duplicatesInOtherFolder << " in another folder).\n";
    return 0;
}
