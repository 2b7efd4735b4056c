/*
 * Writes a sample message store: first a folder tree from MailClientSkeleton, then a stream of
 * generated items. SampleGenerator turns an item number into an Original (kind, folder, content)
 * with a random generator seeded from the store seed, that number and a constant, so calling it
 * again with an earlier number rebuilds that item exactly. WriteSampleStore decides which
 * positions become duplicates. A second generator, seeded from the store seed, picks which
 * original each copies and whether it moves to another folder. createFolders fills the path-to-id
 * map that insertion uses to find each item's folder.
 */
#include "tools/sample_store/sample_store.h"

#include "platform/msgstore/store_database.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <array>
#include <span>

// A realistic store from a seed. Every original item is a pure function of (seed, its
// number), so a duplicate is made by building its original again rather than keeping every
// original in memory: a store of any size is written in constant memory.
namespace {

enum class Kind { Mail, Appointment, Contact, Task, Note, Journal };

// One choice for pickWeighted; its chance is its weight divided by the sum of the weights in its
// list.
struct Weighted {
    const char* path; // folder names below the top, '/'-separated
    int weight;
};

struct KindInfo {
    Kind kind;
    int weight;
    // Folders this kind is placed in, chosen by weight; insertion finds them by path in the map
    // that createFolders fills.
    std::span<const Weighted> folders;
};

constexpr std::array kMailFolders{Weighted{"Inbox", 35},
                                  Weighted{"Inbox/Projects", 10},
                                  Weighted{"Inbox/Projects/Archive 2023", 10},
                                  Weighted{"Inbox/Newsletters", 10},
                                  Weighted{"Sent Items", 15},
                                  Weighted{"Drafts", 3},
                                  Weighted{"Outbox", 2},
                                  Weighted{"Junk E-mail", 5},
                                  Weighted{"Deleted Items", 10}};
constexpr std::array kCalendarFolders{Weighted{"Calendar", 80}, Weighted{"Calendar/Holidays", 20}};
constexpr std::array kContactFolders{Weighted{"Contacts", 75}, Weighted{"Contacts/Suppliers", 25}};
constexpr std::array kTaskFolders{Weighted{"Tasks", 1}};
constexpr std::array kNoteFolders{Weighted{"Notes", 1}};
constexpr std::array kJournalFolders{Weighted{"Journal", 1}};

// The weights sum to 100, so they read as percentages: on average 60 of every 100 items are mails.
constexpr std::array kKinds{
    KindInfo{Kind::Mail, 60, kMailFolders},       KindInfo{Kind::Appointment, 10, kCalendarFolders},
    KindInfo{Kind::Contact, 10, kContactFolders}, KindInfo{Kind::Task, 8, kTaskFolders},
    KindInfo{Kind::Note, 6, kNoteFolders},        KindInfo{Kind::Journal, 6, kJournalFolders}};

// Accented and non-Latin names put text outside ASCII into subjects and bodies; somePerson strips
// those characters from e-mail addresses.
constexpr std::array kFirstNames{"Alice", "Bruno",  "Chloé", "Dmitri", "Elena", "Farid",   "Grace",
                                 "Hiro",  "Ingrid", "José",  "Katja",  "Liam",  "Mei",     "Nadia",
                                 "Oskar", "Priya",  "Søren", "Tomasz", "Zoë",   "Дмитрий", "伟"};
constexpr std::array kLastNames{"Andersen", "Baker",  "Costa",   "Dubois", "Eriksen",  "Fischer",
                                "García",   "Hughes", "Ivanova", "Jensen", "Kowalski", "Lindqvist",
                                "Müller",   "Novak",  "O'Brien", "Petrov", "Rossi",    "Schmidt",
                                "Tanaka",   "Wójcik", "Иванов",  "王"};
constexpr std::array kDomains{"northwind.example", "contoso.example", "fabrikam.example",
                              "tailspin.example",  "adatum.example",  "wingtip.example"};
constexpr std::array kTopics{
    "quarterly budget review",  "office move",         "the new supplier contract",
    "project kickoff",          "holiday schedule",    "server maintenance window",
    "customer feedback survey", "travel arrangements", "team lunch",
    "product launch plan",      "invoice discrepancy", "security training",
    "annual report draft",      "hiring update",       "website redesign"};
constexpr std::array kSentences{"Please find the details below.",
                                "Let me know if anything is unclear.",
                                "I have attached the latest version for your review.",
                                "We agreed to revisit this after the holidays.",
                                "The numbers look better than last quarter.",
                                "Could you confirm the date by Friday?",
                                "Thanks again for your help with this.",
                                "I will forward the minutes once they are ready.",
                                "There is still an open question about the delivery terms.",
                                "The meeting room is booked from ten until noon.",
                                "Kind regards to the whole team.",
                                "We should keep the customer informed about the delay."};
constexpr std::array kAttachmentNames{"report.pdf",  "photo.jpg",   "budget.xlsx", "minutes.docx",
                                      "invoice.pdf", "diagram.png", "notes.txt"};

const QString kOwnerName = QStringLiteral("Alex Morgan");
const QString kOwnerEmail = QStringLiteral("alex.morgan@velmora.example");
constexpr DATE kFirstDay = 43466.0; // 1 January 2019
// Dates fall within 7 * 365 = 2555 days after kFirstDay.
constexpr int kDaySpan = 7 * 365;

// Uniform pick of one entry, converted from UTF-8 so the non-ASCII names survive.
template <typename List> QString pick(QRandomGenerator& random, const List& list) {
    return QString::fromUtf8(list[random.bounded(static_cast<quint32>(list.size()))]);
}

// Walks the cumulative weights. For example, with kKinds the total is 100; a roll of 65 leaves 5
// after Mail (60) and -5 after Appointment (10), so index 1 is chosen.
template <typename Entries> int pickWeighted(QRandomGenerator& random, const Entries& entries) {
    int total = 0;
    for (const auto& entry : entries)
        total += entry.weight;
    int roll = static_cast<int>(random.bounded(static_cast<quint32>(total)));
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        roll -= entries[i].weight;
        if (roll < 0)
            return i;
    }
    return 0;
}

struct Person {
    QString name;
    QString email;
};

// The local part is the lowercased name with non-ASCII characters and apostrophes removed. For
// example, Zoë Müller becomes zo.mller.
Person somePerson(QRandomGenerator& random) {
    const QString first = pick(random, kFirstNames);
    const QString last = pick(random, kLastNames);
    QString local = (first + QLatin1Char('.') + last).toLower();
    local.removeIf([](QChar c) { return c.unicode() > 0x7F || c == QLatin1Char('\''); });
    // Names made only of non-Latin letters leave just the dot, so a numbered placeholder address
    // is used instead.
    if (local.size() < 3)
        local = QStringLiteral("contact%1").arg(random.bounded(1000));
    return {first + QLatin1Char(' ') + last, local + QLatin1Char('@') + pick(random, kDomains)};
}

QString someText(QRandomGenerator& random, int sentences) {
    QStringList parts;
    for (int i = 0; i < sentences; ++i)
        parts.append(pick(random, kSentences));
    return parts.join(QLatin1Char(' '));
}

// A whole day within the span plus a fraction of a day taken from a random second, since DATE
// counts days as a double.
DATE someDate(QRandomGenerator& random) {
    return kFirstDay + random.bounded(kDaySpan) + random.bounded(86400) / 86400.0;
}

// DATE counts days from 30 December 1899, so it is converted to milliseconds from that epoch. The
// C locale keeps day and month names in English whatever the system locale is.
QString headerDate(DATE date) {
    const QDateTime time =
        QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(qint64(date * 86400000.0));
    return QLocale::c().toString(time, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000"));
}

// After %1 to %4, the eight-argument arg fills %5 to %12 in order and the last fills %13. %5, the
// hex id, appears twice, in Received and in Message-ID. Received carries the received time and
// Date the sent time.
QString transportHeaders(QRandomGenerator& random, const ItemRecord& mail, quint32 number) {
    const QString domain = mail.senderEmail.section(QLatin1Char('@'), 1);
    return QStringLiteral("Received: from mail.%1 ([10.%2.%3.%4]) by mx.velmora.example with "
                          "ESMTPS id %5; %6\r\n"
                          "From: %7 <%8>\r\nTo: %9 <%10>\r\nSubject: %11\r\nDate: %12\r\n"
                          "Message-ID: <%5.%13@%1>\r\nMIME-Version: 1.0\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n")
        .arg(domain)
        .arg(random.bounded(256))
        .arg(random.bounded(256))
        .arg(random.bounded(256))
        .arg(QString::number(random.generate(), 16).toUpper(), headerDate(mail.receivedTime),
             mail.senderName, mail.senderEmail, mail.receiverNames, kOwnerEmail, mail.subject,
             headerDate(mail.sentTime))
        .arg(number);
}

// The folder sits beside the item because WriteSampleStore may move a duplicate after the item is
// built.
struct Original {
    SampleItem item;
    QString folder; // one of the kind's folder paths
    Kind kind;
};

class SampleGenerator {
public:
    explicit SampleGenerator(quint32 seed) : m_seed(seed) {}

    // A pure function of the seed and number. Every random draw below happens in a fixed order, so
    // adding, removing or reordering a draw changes the content of every item for a given seed.
    Original original(quint32 number) const {
        const std::array<quint32, 3> seeds{m_seed, number, 0x5EEDu};
        QRandomGenerator random(seeds.data(), static_cast<qsizetype>(seeds.size()));
        // The kind is drawn first, then the folder within that kind; fill then consumes the same
        // generator.
        const KindInfo& info = kKinds[pickWeighted(random, kKinds)];
        Original result{{},
                        QString::fromUtf8(info.folders[pickWeighted(random, info.folders)].path),
                        info.kind};
        fill(result, random, number);
        return result;
    }

private:
    void fill(Original& original, QRandomGenerator& random, quint32 number) const {
        SampleItem& item = original.item;
        // The number in base 36, zero-padded to six digits; 100 gives ref 00002s. It ends up in
        // each kind's subject or body, which keeps every original distinct in subject plus body.
        const QString reference = QStringLiteral("ref %1").arg(number, 6, 36, QLatin1Char('0'));
        const QString topic = pick(random, kTopics);
        const Person person = somePerson(random);
        item.sentTime = someDate(random);
        // Received 30 to 3629 seconds after sending.
        item.receivedTime = item.sentTime + (30 + random.bounded(3600)) / 86400.0;
        switch (original.kind) {
        case Kind::Mail:
            fillMail(original, random, topic, person, reference, number);
            return;
        case Kind::Appointment:
            item.messageClass = QStringLiteral("IPM.Appointment");
            item.subject = QStringLiteral("Meeting: %1 (%2)").arg(topic, reference);
            item.senderName = person.name;
            item.senderEmail = person.email;
            item.receiverNames = kOwnerName + QStringLiteral("; ") + somePerson(random).name;
            item.body = QStringLiteral("Agenda: %1\n%2").arg(topic, someText(random, 3));
            return;
        case Kind::Contact:
            item.messageClass = QStringLiteral("IPM.Contact");
            item.subject = person.name;
            // Contacts take a person's name as subject, which can repeat across items, but the
            // body carries the reference.
            item.body = QStringLiteral("E-mail: %1\nPhone: +44 20 7946 %2\nCustomer %3\n%4")
                            .arg(person.email)
                            .arg(random.bounded(10000), 4, 10, QLatin1Char('0'))
                            .arg(reference, someText(random, 1));
            return;
        case Kind::Task:
            item.messageClass = QStringLiteral("IPM.Task");
            item.subject = QStringLiteral("Follow up: %1 (%2)").arg(topic, reference);
            item.body = someText(random, 2 + static_cast<int>(random.bounded(3)));
            return;
        case Kind::Note:
            item.messageClass = QStringLiteral("IPM.StickyNote");
            item.subject = QStringLiteral("Remember %1 (%2)").arg(topic, reference);
            // The body repeats the subject on its first line.
            item.body = item.subject + QLatin1Char('\n') + someText(random, 2);
            return;
        case Kind::Journal:
            item.messageClass = QStringLiteral("IPM.Activity");
            item.subject = QStringLiteral("Phone call with %1 (%2)").arg(person.name, reference);
            item.senderName = kOwnerName;
            item.body = someText(random, 3);
            return;
        }
    }

    void fillMail(Original& original, QRandomGenerator& random, const QString& topic,
                  const Person& person, const QString& reference, quint32 number) const {
        SampleItem& item = original.item;
        static const std::array<const char*, 5> forms{"%1", "Re: %1", "Fwd: %1",
                                                      "Question about %1", "Update on %1"};
        // For example, form 2 with the topic team lunch and number 100 gives "Fwd: team lunch [ref
        // 00002s]".
        item.subject = QString::fromUtf8(forms[random.bounded(5)]).arg(topic) +
                       QStringLiteral(" [") + reference + QLatin1Char(']');
        // The folder was chosen before fill, so it decides the direction of a mail: in these three
        // folders the owner is the sender.
        const bool outgoing = original.folder == QLatin1StringView("Sent Items") ||
                              original.folder == QLatin1StringView("Drafts") ||
                              original.folder == QLatin1StringView("Outbox");
        item.senderName = outgoing ? kOwnerName : person.name;
        item.senderEmail = outgoing ? kOwnerEmail : person.email;
        item.receiverNames = outgoing ? person.name : kOwnerName;
        item.body = QStringLiteral("Hello %1,\n\n%2\n\nReference: %3\n\nBest regards,\n%4")
                        .arg(outgoing ? person.name : kOwnerName,
                             someText(random, 2 + static_cast<int>(random.bounded(6))), reference,
                             item.senderName);
        // Drafts and Outbox mails are outgoing but not marked sent.
        item.sent = original.folder == QLatin1StringView("Sent Items");
        // About one in four incoming mails is unread; only incoming mails get transport headers.
        item.unread = !outgoing && random.bounded(4) == 0;
        if (!outgoing)
            item.transportHeaders = transportHeaders(random, item, number);
        // About 15% of mails get one to three attachments of 50 to 749 random 32-bit words, that
        // is 200 to 2996 bytes each.
        if (random.bounded(100) < 15) {
            const int count = 1 + static_cast<int>(random.bounded(3));
            for (int i = 0; i < count; ++i) {
                std::vector<quint32> words(50 + random.bounded(700));
                random.fillRange(words.data(), static_cast<qsizetype>(words.size()));
                const QByteArray data(reinterpret_cast<const char*>(words.data()),
                                      static_cast<qsizetype>(words.size() * sizeof(quint32)));
                item.attachments.push_back(
                    {QStringLiteral("%1-%2").arg(number).arg(pick(random, kAttachmentNames)),
                     data});
            }
        }
    }

    quint32 m_seed;
};

// Another folder for the same kind of item, or Deleted Items when the kind has only one.
QString otherFolder(QRandomGenerator& random, const Original& original) {
    // Picks uniformly, ignoring weights, among the kind's other folders. Task, Note and Journal
    // have a single folder, so their list stays empty and they fall through to Deleted Items.
    for (const KindInfo& info : kKinds) {
        if (info.kind != original.kind)
            continue;
        QStringList others;
        for (const Weighted& folder : info.folders)
            if (original.folder != QLatin1StringView(folder.path))
                others.append(QString::fromUtf8(folder.path));
        if (!others.isEmpty())
            return others[random.bounded(static_cast<quint32>(others.size()))];
    }
    return QStringLiteral("Deleted Items");
}

// Depth first: each folder is created before its children because they need its id. Keys are
// '/'-joined names below the top, the same form as the Weighted paths.
void createFolders(StoreDatabase& database, qint64 parentId, const SampleFolder& folder,
                   const QString& path, QHash<QString, qint64>& ids) {
    for (const SampleFolder& child : folder.subFolders) {
        const QString childPath =
            path.isEmpty() ? child.name : path + QLatin1Char('/') + child.name;
        const qint64 id = database.createFolder(parentId, child.name, child.itemClass);
        ids.insert(childPath, id);
        createFolders(database, id, child, childPath, ids);
    }
}

} // namespace

// Returns false with the StoreError message in error. summary is written only after a full
// success, so a failure never exposes partial counts.
bool WriteSampleStore(const QString& path, const SampleStoreOptions& options, QString* error,
                      SampleStoreSummary* summary) {
    SampleStoreSummary counts;
    try {
        if (options.items < 0)
            throw StoreError(QStringLiteral("The item count cannot be negative."));
        // Written as a negated range test so that NaN is rejected too.
        if (!(options.duplicateShare >= 0.0 && options.duplicateShare <= 0.9))
            throw StoreError(QStringLiteral("The duplicate share must lie between 0 and 0.9."));
        QString displayName = options.displayName;
        // With no name given, mail.PST becomes mail; the .pst check ignores case.
        if (displayName.isEmpty()) {
            displayName = QFileInfo(path).fileName();
            if (displayName.endsWith(QLatin1StringView(".pst"), Qt::CaseInsensitive))
                displayName.chop(4);
        }
        // Rounded once up front, for example 1000 items * 0.1 = 100 duplicates.
        const qint64 duplicates = qRound64(options.items * options.duplicateShare);
        StoreDatabase::create(path, displayName, false, [&](StoreDatabase& database) {
            database.runInTransaction([&] {
                QHash<QString, qint64> folderIds;
                createFolders(database, database.rootFolderId(),
                              MailClientSkeleton(displayName).top, QString(), folderIds);
                // One more for the root folder, which is not in the map.
                counts.folders = static_cast<int>(folderIds.size()) + 1;
                const SampleGenerator generator(options.seed);
                // Placement draws come from their own stream, so choosing duplicates never shifts
                // the draws that build item content.
                QRandomGenerator placement(options.seed ^ 0xD0D0CAFEu);
                quint32 originals = 0;
                for (qint64 i = 0; i < options.items; ++i) {
                    // A position is a duplicate when the running quota floor(i * duplicates /
                    // items) steps up, which spreads duplicates evenly. For example, with 10 items
                    // and 1 duplicate, only i = 9 qualifies (10/10 = 1 > 9/10 = 0). Position 0 is
                    // never a duplicate, and zero items skips the loop, so there is no division by
                    // zero.
                    const bool duplicate = originals > 0 && (i + 1) * duplicates / options.items >
                                                                i * duplicates / options.items;
                    Original item =
                        generator.original(duplicate ? placement.bounded(originals) : originals++);
                    if (duplicate) {
                        ++counts.duplicates;
                        if (placement.bounded(2) == 0) {
                            ++counts.duplicatesInSameFolder;
                        } else {
                            // The folder changes only after generation, so the content, including
                            // mail direction derived from the original folder, stays identical to
                            // the original.
                            item.folder = otherFolder(placement, item);
                            ++counts.duplicatesInOtherFolder;
                        }
                    }
                    database.insertItem(folderIds.value(item.folder), item.item,
                                        item.item.attachments);
                    ++counts.items;
                }
            });
        });
    } catch (const StoreError& failure) {
        if (error != nullptr)
            *error = failure.message();
        return false;
    }
    if (summary != nullptr)
        *summary = counts;
    return true;
}
