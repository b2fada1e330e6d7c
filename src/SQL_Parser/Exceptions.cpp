/*
 * Builds the parser's exception messages: keeps a UTF-8 copy of each message for what(), fills
 * format placeholders from a list of strings, and raises an internal error when a check fails.
 */
#include "SQL_Parser/Exceptions.h"

namespace sqlparser {

// FUtf8 is declared after FMessage, so it is built from the already-moved message.
Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

QString gaFormat(const QString& format, std::initializer_list<QString> args)
{
    QString out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'%' && i + 1 < format.size()) {
            const QChar k = format.at(i + 1);
            if (k == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // A %s or %d with no argument left, or a lone % at the end, is copied as written: "%d
            // of %s" with {"3"} gives "3 of %s".
            if ((k == u's' || k == u'd') && next != args.end()) {
                out += *next++;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void gaCheck(bool condition, const char* message)
{
    if (!condition)
        throw EgaSQLInternalError(QString::fromLatin1(message));
}

} // namespace sqlparser
