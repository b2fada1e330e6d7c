// An offline package's file itself opened as a user opens one (LoadQR of a ".olp" file): its
// database pages and its schema as the input makes them. The input is statements, separated by
// "^" up to the first zero byte, run on a copy of a package the program saved itself (what a
// package's author may add to its database), then changes of the file's bytes, each a four-byte
// offset (little endian, taken modulo the file's size), a count byte and that many bytes. The
// package is then read and rebuilt in the package checker (whose sanitizer findings are the
// fuzzer's too) and opened: no crash, no undefined behaviour and no engine held for ever.
#include "FuzzReportFile.h"
#include "PackageBase.h"
#include "reports/QuickRepExt.h"
#include "reports/ReportClasses.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <ibase.h>
#include <memory>
#include <stdexcept>

namespace {

// Runs the statements on the package at `path`, each in a transaction of its own; what the engine
// refuses is left out. False when the package cannot be attached.
bool Run(const QString& path, const QList<QByteArray>& statements)
{
    isc_db_handle db = 0;
    if (!fuzzdata::AttachPackage(path, false, &db))
        return false;
    ISC_STATUS_ARRAY status{};
    for (const QByteArray& statement : statements) {
        isc_tr_handle tr = 0;
        if (isc_start_transaction(status, &tr, 1, &db, 0, nullptr))
            break;
        if (isc_dsql_execute_immediate(status, &db, &tr, 0, statement.constData(), 3, nullptr))
            isc_rollback_transaction(status, &tr);
        else
            isc_commit_transaction(status, &tr);
    }
    isc_detach_database(status, &db);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzdata::StartPackageFuzzer(argc, argv, "package_file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\0');
    const QByteArray text = end < 0 ? input : input.left(end);
    QList<QByteArray> statements;
    for (const QByteArray& statement : text.split('^')) {
        // Nothing that reaches outside the package's copy (other databases, files, libraries).
        const QByteArray upper = statement.toUpper();
        if (upper.contains("EXTERNAL") || upper.contains("ENGINE") || upper.contains("MODULE_NAME"))
            return -1;
        if (!statement.trimmed().isEmpty())
            statements.append(statement);
    }
    const QString path = fuzzdata::FreshPackage();
    if (!statements.isEmpty() && !Run(path, statements))
        std::abort();
    if (end >= 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite))
            std::abort();
        const qint64 length = file.size();
        qsizetype at = end + 1;
        while (length > 0 && input.size() - at >= 5) {
            const qint64 offset = qFromLittleEndian<quint32>(input.constData() + at) % length;
            const int count = quint8(input[at + 4]);
            at += 5;
            const QByteArray bytes = input.mid(at, count);
            at += bytes.size();
            if (!file.seek(offset) || file.write(bytes.left(qsizetype(length - offset))) < 0)
                std::abort();
        }
        if (!file.flush())
            std::abort();
    }
    fuzzdata::OpenAsUser(path);
    return 0;
}
