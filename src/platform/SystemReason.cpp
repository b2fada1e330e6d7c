/*
 * Turns an error number, or a reason text the system or Qt gave, into Polish using one table of
 * error numbers and their Polish texts. A number is looked up directly. A text is compared with
 * the system's own strerror text for each number in the table, so it is translated only when it
 * matches that wording exactly.
 */
#include "platform/SystemReason.h"
#include <cerrno>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

struct Reason {
    int error;
    const char* text;
};

// When an error number appears twice, the first entry wins, because both lookups return at their
// first match.
constexpr Reason kReasons[] = {
    {EPERM, "Operacja niedozwolona"},
    {ENOENT, "Nie ma takiego pliku ani katalogu"},
    {EINTR, "Przerwane wywołanie systemowe"},
    {EIO, "Błąd wejścia/wyjścia"},
    {ENXIO, "Nie ma takiego urządzenia ani adresu"},
    {EBADF, "Niewłaściwy deskryptor pliku"},
    {EAGAIN, "Zasoby chwilowo niedostępne"},
    {ENOMEM, "Brak pamięci"},
    {EACCES, "Brak dostępu"},
    {EBUSY, "Urządzenie lub zasoby zajęte"},
    {EEXIST, "Plik istnieje"},
    {EXDEV, "Niewłaściwe dowiązanie między urządzeniami"},
    {ENODEV, "Nie ma takiego urządzenia"},
    {ENOTDIR, "Nie jest katalogiem"},
    {EISDIR, "Jest katalogiem"},
    {EINVAL, "Niepoprawny argument"},
    {ENFILE, "Zbyt wiele otwartych plików w systemie"},
    {EMFILE, "Zbyt wiele otwartych plików"},
    {ETXTBSY, "Plik wykonywalny zajęty"},
    {EFBIG, "Plik jest za duży"},
    {ENOSPC, "Brak miejsca na urządzeniu"},
    {ESPIPE, "Niedozwolone przesunięcie"},
    {EROFS, "System plików tylko do odczytu"},
    {EMLINK, "Zbyt wiele dowiązań"},
    {ENAMETOOLONG, "Nazwa pliku jest za długa"},
    {ENOTEMPTY, "Katalog nie jest pusty"},
    {ELOOP, "Zbyt wiele poziomów dowiązań symbolicznych"},
    {EOPNOTSUPP, "Operacja nie jest obsługiwana"},
    {ESTALE, "Nieaktualny uchwyt pliku"},
    {EDQUOT, "Przekroczony limit dyskowy"},
};

} // namespace

QString SystemReason(int error)
{
    for (const Reason& r : kReasons) {
        if (r.error == error)
            return QString::fromUtf8(r.text);
    }
    // A number with no entry gets the system's own text, decoded from the locale's encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString SystemReason(const QString& reason)
{
    // Qt's unknown-error text matches no strerror text in the table, so it gets its own Polish
    // text here.
    if (reason == QLatin1String("Unknown error"))
        return QStringLiteral("Nieznany błąd");
    for (const Reason& r : kReasons) {
        // The strerror text is built again on every comparison, so it follows the locale at the
        // time of the call.
        if (reason == QString::fromLocal8Bit(std::strerror(r.error)))
            return QString::fromUtf8(r.text);
    }
    // Text that matches nothing, such as a message of Qt's own, comes back unchanged.
    return reason;
}

} // namespace platform
