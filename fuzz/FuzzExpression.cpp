// Expression texts of report controls (they come with report files): parsed with every
// field known, evaluated, and the aggregates updated once.
#include "engine/generation/QRExpression.h"
#include "engine/model/QRError.h"
#include <cstddef>
#include <cstdint>

namespace {

// Every name is a field: numbers for names that start with N, texts for the rest.
class AnyField : public TQRExprEnvironment {
public:
    std::function<QVariant()> ResolveField(const QString&, const QString& name) override
    {
        if (name.startsWith(u'N', Qt::CaseInsensitive))
            return [] { return QVariant(12.5); };
        return [name] { return QVariant(name); };
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    AnyField fields;
    try {
        TQRExpression expression(text, fields);
        expression.UpdateAggregates();
        (void)expression.Value();
    } catch (const EQRError&) {
    }
    return 0;
}
