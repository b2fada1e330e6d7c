// Command texts of data-entry buttons (they come with report files): placeholders, the cursor
// parameter and loops, with every statement answered by a one-row result that echoes part of its
// text, so that values holding brackets and apostrophes go back into the commands.
#include "platform/MemTable.h"
#include "reports/forms/FormCommands.h"
#include <cstddef>
#include <cstdint>

namespace {

class TEchoCommands : public TFormCommands {
public:
    TEchoCommands() : TFormCommands(7) { SetMaxLoopSteps(20); }

protected:
    std::unique_ptr<platform::MemTable> Exec(const QString& sql, const QVariantMap&) override
    {
        auto result = std::make_unique<platform::MemTable>();
        result->addField(QStringLiteral("X"),
                         sql.size() % 2 ? platform::FieldType::String : platform::FieldType::Float);
        result->createDataSet();
        result->appendRecord({sql.size() % 2 ? QVariant(sql.left(12)) : QVariant(sql.size() / 3.0)});
        return result;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)GetSQLXQueryExpression(text);
    (void)SplitForLoop(text);
    TEchoCommands commands;
    commands.SetErrorReporter([] {});
    try {
        commands.ExecuteSqlCommand(text);
    } catch (const EFormCommandError&) {
    }
    return 0;
}
