/*
 * Round-trip tests for binary component streams that begin with "TPF0". Writers turn a component
 * tree into bytes. Readers rebuild properties, owned children, parent widgets and references by
 * name, and a rewritten stream must come out byte for byte the same. TStreamImage is checked as a
 * snapshot that tells whether a new stream would differ, reading long values by content only when
 * their storage changed. Every damaged or cut stream must raise EReadError or EClassNotFound with
 * a position and leave the target root as it was. The Component tests cover name rules, the
 * owner's name index and freeing by the owner.
 */
#include "StreamTestClasses.h"
#include "platform/stream/ClassRegistry.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/StreamError.h"
#include "platform/stream/StreamImage.h"
#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

class Stream : public ::testing::Test {
protected:
    // Registered once for the suite, so readers can create the test classes from the class names
    // in a stream.
    static void SetUpTestSuite() { RegisterStreamTestClasses(); }

    // A root with a child widget, a grandchild sitting on it and a plain node.
    static std::unique_ptr<TTestWidget> MakeTree()
    {
        auto root = std::make_unique<TTestWidget>();
        root->SetName(QStringLiteral("Root"));
        // Each component is owned by root through InsertComponent, while its parent differs: Child
        // sits on root, GrandChild on Child, and Node1 is not a widget.
        auto* child = new TTestWidget;
        child->SetName(QStringLiteral("Child"));
        root->InsertComponent(child);
        child->SetParentComponent(root.get());
        auto* grandChild = new TTestWidget;
        grandChild->SetName(QStringLiteral("GrandChild"));
        root->InsertComponent(grandChild);
        grandChild->SetParentComponent(child);
        auto* node = new TTestNode;
        node->SetName(QStringLiteral("Node1"));
        root->InsertComponent(node);
        // A self-reference and Child's reference to Node1 test references written by name and
        // resolved on reading.
        node->Link = node;
        child->Node = node;
        grandChild->Text = QStringLiteral("zażółć gęślą jaźń");
        return root;
    }
};

// The values cover a negative int, a 64-bit value beyond 32 bits, a double, text with quotes and
// CRLF, an enum, a set, a list with an empty line, bytes with zero and 0xff, a UTC date-time, a
// nested Style object and collection items holding int, string and double variants.
TEST_F(Stream, EveryKindOfValueComesBack)
{
    TTestWidget w;
    w.SetName(QStringLiteral("W"));
    w.Number = -70000;
    w.Big = 1LL << 40;
    w.Ratio = 210.25;
    w.Text = QStringLiteral("Łódź \"x\"\r\nline");
    w.Flag = true;
    w.Colour = streamtest::Blue;
    w.Options = streamtest::Bold | streamtest::Wide;
    w.Lines = {QStringLiteral("begin"), QString(), QStringLiteral("end.")};
    w.Data = QByteArray("\0\1\2\xff", 4);
    w.When = QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10), Qt::UTC);
    w.Style()->Width = 3;
    w.Style()->Colour = streamtest::Green;
    auto* item = static_cast<TTestItem*>(w.Items()->AddItem());
    item->Caption = QStringLiteral("a");
    item->Value = 42;
    item = static_cast<TTestItem*>(w.Items()->AddItem());
    item->Caption = QStringLiteral("b");
    item->Value = QStringLiteral("tekst");
    item = static_cast<TTestItem*>(w.Items()->AddItem());
    // The third item has no Caption; only its Value is set.
    item->Value = 2.5;

    TTestWidget back;
    ReadRootComponent(WriteComponentToBytes(w), back);
    EXPECT_EQ(back.Name(), QStringLiteral("W"));
    EXPECT_EQ(back.Number, -70000);
    EXPECT_EQ(back.Big, 1LL << 40);
    EXPECT_DOUBLE_EQ(back.Ratio, 210.25);
    EXPECT_EQ(back.Text, w.Text);
    EXPECT_TRUE(back.Flag);
    EXPECT_EQ(back.Colour, streamtest::Blue);
    EXPECT_EQ(back.Options, streamtest::Bold | streamtest::Wide);
    EXPECT_EQ(back.Lines, w.Lines);
    EXPECT_EQ(back.Data, w.Data);
    EXPECT_EQ(back.When, w.When);
    EXPECT_EQ(back.Style()->Width, 3);
    EXPECT_EQ(back.Style()->Colour, streamtest::Green);
    ASSERT_EQ(back.Items()->Count(), 3);
    const auto* items0 = static_cast<TTestItem*>(back.Items()->Item(0));
    const auto* items1 = static_cast<TTestItem*>(back.Items()->Item(1));
    const auto* items2 = static_cast<TTestItem*>(back.Items()->Item(2));
    EXPECT_EQ(items0->Caption, QStringLiteral("a"));
    EXPECT_EQ(items0->Value, QVariant(42));
    EXPECT_EQ(items1->Value, QVariant(QStringLiteral("tekst")));
    EXPECT_EQ(items2->Value, QVariant(2.5));
    // Reading calls the loaded hook once.
    EXPECT_EQ(back.LoadedCalls, 1);
}

TEST_F(Stream, DefaultValuesAreNotWritten)
{
    TTestWidget w;
    const QByteArray bytes = WriteComponentToBytes(w);
    // Signature, class name, empty name, end of properties, end of children.
    EXPECT_EQ(bytes, QByteArray("TPF0\x0bTTestWidget\0\0\0", 4 + 12 + 3));
    w.Number = 5;
    EXPECT_TRUE(WriteComponentToBytes(w).contains("Number"));
    // Setting Number writes it, but no property named Computed appears even then.
    EXPECT_FALSE(WriteComponentToBytes(w).contains("Computed"));
}

TEST_F(Stream, ComponentsNestUnderTheirParentAndStayOwnedByTheRoot)
{
    const auto root = MakeTree();
    const QByteArray bytes = WriteComponentToBytes(*root);

    TTestWidget back;
    ReadRootComponent(bytes, back);
    // The three are owned directly by back, whatever widget they sit on.
    ASSERT_EQ(back.ComponentCount(), 3);
    auto* child = qobject_cast<TTestWidget*>(back.FindComponent(QStringLiteral("Child"))->Object());
    auto* grandChild = qobject_cast<TTestWidget*>(back.FindComponent(QStringLiteral("GrandChild"))->Object());
    auto* node = qobject_cast<TTestNode*>(back.FindComponent(QStringLiteral("Node1"))->Object());
    ASSERT_TRUE(child && grandChild && node);
    EXPECT_EQ(child->parentWidget(), &back);
    EXPECT_EQ(grandChild->parentWidget(), child);
    EXPECT_EQ(grandChild->Owner(), &back);
    EXPECT_EQ(grandChild->Text, QStringLiteral("zażółć gęślą jaźń"));
    EXPECT_EQ(child->Node, node);
    EXPECT_EQ(node->Link, node);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(WriteComponentToBytes(back), bytes);
}

// compared is the number of characters or bytes read by content. Short values, names and changed
// lengths decide with none read. Equal long values in new storage are read in full: 100000
// characters, 6 for the one replaced "wiersz" line, 50000 bytes. A one-character change in place
// also reads all 100000.
TEST_F(Stream, AnImageTellsAChangeWhenTheStreamWouldDifferAndReadsOnlyLongValuesInNewStorage)
{
    const auto root = MakeTree();
    auto* child = qobject_cast<TTestWidget*>(root->FindComponent(QStringLiteral("Child"))->Object());
    // These sizes make the image hold the values instead of writing them: WrittenBytes stays under
    // 1000.
    const QString longText(100'000, QLatin1Char('t'));
    const QStringList lines(1000, QStringLiteral("wiersz"));
    const QByteArray data(50'000, 'd');
    const auto base = [&] {
        root->Number = 0;
        root->Text = longText;
        root->Lines = lines;
        root->Data = data;
        child->Text = QStringLiteral("krótki");
        child->SetName(QStringLiteral("Child"));
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool same;
        qint64 compared; // characters or bytes read to tell
    };
    const Case cases[] = {
        {"nothing", [] {}, true, 0},
        {"a number", [&] { root->Number = 7; }, false, 0},
        {"a short text", [&] { child->Text = QStringLiteral("inny"); }, false, 0},
        {"a name", [&] { child->SetName(QStringLiteral("Child2")); }, false, 0},
        {"the long text, equal, in new storage", [&] { root->Text = QString(longText.constData(), longText.size()); },
         true, 100'000},
        {"the long text, one character changed in place", [&] { root->Text[50'000] = QLatin1Char('u'); }, false,
         100'000},
        {"the long text one character longer", [&] { root->Text += QLatin1Char('u'); }, false, 0},
        {"a line of the list, equal, in new storage", [&] { root->Lines[500] = QString::fromLatin1("wiersz"); }, true,
         6},
        {"a line of the list changed", [&] { root->Lines[500] = QStringLiteral("wierszy"); }, false, 0},
        {"the list one line shorter", [&] { root->Lines.removeLast(); }, false, 0},
        {"the bytes, equal, in new storage", [&] { root->Data = QByteArray(data.constData(), data.size()); }, true,
         50'000},
    };
    for (const Case& c : cases) {
        // Every case starts from the same state, since the previous edit changed root.
        base();
        TStreamImage image = TStreamImage::Take(*root);
        const QByteArray stream = WriteComponentToBytes(*root);
        EXPECT_LT(image.WrittenBytes(), 1000) << c.what << ": long values held, not written";
        c.edit();
        const bool same = image.Matches(TStreamImage::Take(*root));
        EXPECT_EQ(same, c.same) << c.what;
        // The image's verdict must agree with comparing whole written streams.
        EXPECT_EQ(same, WriteComponentToBytes(*root) == stream) << c.what;
        EXPECT_EQ(image.ComparedByContent(), c.compared) << c.what;
        if (same) {
            EXPECT_TRUE(image.Matches(TStreamImage::Take(*root))) << c.what;
            // A second Matches on the same image reads no content again: the count does not rise.
            EXPECT_EQ(image.ComparedByContent(), c.compared) << c.what << ": read once";
        }
    }
}

TEST_F(Stream, AnImageHoldsTheDigestOfALongValueMadeForEachRead)
{
    TTestSeries series;
    // 250000 values give 1000000 compared, which is 4 per value. The value is neither written nor
    // held, so each Take reads it again to make a digest.
    series.Values.assign(250'000, 7);
    TStreamImage image = TStreamImage::Take(series);
    EXPECT_LT(image.WrittenBytes(), 100) << "neither written nor held";
    EXPECT_EQ(image.ComparedByContent(), 1'000'000) << "read once to take";
    EXPECT_TRUE(image.Matches(TStreamImage::Take(series)));
    EXPECT_EQ(image.ComparedByContent(), 2'000'000) << "and once to tell";
    // One changed value changes the digest, so the images no longer match.
    series.Values[1000] = 8;
    EXPECT_FALSE(image.Matches(TStreamImage::Take(series)));
}

TEST_F(Stream, SeveralComponentsReadOneAfterAnotherFromADevice)
{
    auto root = MakeTree();
    auto* child = root->FindComponent(QStringLiteral("Child"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WriteComponent(buffer, *child);
    WriteComponent(buffer, *root->FindComponent(QStringLiteral("Node1")));
    // Two components were written one after the other; reading from the start must take them in
    // order and end exactly at the end of the buffer.
    buffer.seek(0);

    // The node named by the first component is found in the scope given.
    const auto first = ReadComponent(buffer, root.get());
    const auto second = ReadComponent(buffer);
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(first->Name(), QStringLiteral("Child"));
    EXPECT_EQ(qobject_cast<TTestWidget*>(first->Object())->Node,
              root->FindComponent(QStringLiteral("Node1"))->Object());
    EXPECT_EQ(second->ClassName(), QStringLiteral("TTestNode"));
    // A reference to a component that is nowhere stays empty.
    EXPECT_EQ(qobject_cast<TTestNode*>(second->Object())->Link, second->Object());
    // Read alone with no scope, Child's reference finds no Node1 and stays null.
    const auto alone = ReadComponentFromBytes(WriteComponentToBytes(*child));
    EXPECT_EQ(qobject_cast<TTestWidget*>(alone->Object())->Node, nullptr);
}

// Every failure leaves the root exactly as it was.
void ExpectReadFails(const QByteArray& bytes, bool classNotFound = false)
{
    // Prepared with a name and Number 7 so that any partial read would show.
    TTestWidget root;
    root.SetName(QStringLiteral("Before"));
    root.Number = 7;
    try {
        ReadRootComponent(bytes, root);
        ADD_FAILURE() << "read succeeded";
    } catch (const EClassNotFound& e) {
        EXPECT_TRUE(classNotFound) << e.what();
        EXPECT_TRUE(e.Message().contains("pozycja ")) << e.what();
    } catch (const EReadError& e) {
        EXPECT_FALSE(classNotFound) << e.what();
        // Every error says where reading stopped.
        EXPECT_TRUE(e.Message().contains("pozycja ")) << e.what();
    }
    // After any failure there are no components, the same name and number, and no child widgets.
    EXPECT_EQ(root.ComponentCount(), 0);
    EXPECT_EQ(root.Name(), QStringLiteral("Before"));
    EXPECT_EQ(root.Number, 7);
    EXPECT_TRUE(root.findChildren<QWidget*>().isEmpty());
}

TEST_F(Stream, EveryTruncationIsAClearError)
{
    const auto root = MakeTree();
    root->Number = 3;
    const QByteArray bytes = WriteComponentToBytes(*root);
    // Every prefix, from 0 bytes up to one byte short, must fail. Number is set so that a property
    // is present.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        ExpectReadFails(bytes.left(n));
}

TEST_F(Stream, RandomBytesAreAClearError)
{
    // A fixed seed makes the 200 cases the same on every run.
    QRandomGenerator random(20240229);
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes(static_cast<qsizetype>(random.bounded(1, 400)), Qt::Uninitialized);
        for (char& c : bytes)
            c = static_cast<char>(random.bounded(256));
        // Half the cases get the signature, so reading goes past the signature check.
        if (i % 2 == 0)
            bytes.replace(0, 4, "TPF0");
        ExpectReadFails(bytes);
    }
}

TEST_F(Stream, DamagedStreamsAreClearErrors)
{
    const auto root = MakeTree();
    const QByteArray good = WriteComponentToBytes(*root);

    QByteArray unknownClass = good;
    // Same length, so the length byte 11 still fits; only the class is unknown, giving
    // EClassNotFound.
    unknownClass.replace("\x0bTTestWidget\x05"
                         "Child",
                         "\x0bTNoSuchWidg\x05"
                         "Child");
    ExpectReadFails(unknownClass, true);

    TTestNode otherClass;
    // A TTestNode stream read into a TTestWidget root.
    ExpectReadFails(WriteComponentToBytes(otherClass));

    QByteArray duplicate = good;
    // "GrandChild" is 10 characters: "Child" plus five zero bytes keeps the size, so there are two
    // components named Child.
    duplicate.replace("GrandChild", "Child\0\0\0\0\0");
    ExpectReadFails(duplicate);

    TTestWidget bad;
    bad.Colour = streamtest::Blue;
    QByteArray badEnum = WriteComponentToBytes(bad);
    // "Pink" has the length of "Blue" but is not a value of the enum.
    badEnum.replace("Blue", "Pink");
    ExpectReadFails(badEnum);

    TTestWidget unknownProp;
    unknownProp.Number = 1;
    QByteArray noSuchProp = WriteComponentToBytes(unknownProp);
    // Same length as "Number", but no such property exists.
    noSuchProp.replace("Number", "Numbre");
    ExpectReadFails(noSuchProp);

    QByteArray deep("TPF0");
    for (int i = 0; i < 1000; ++i)
        deep += QByteArray("\x0bTTestWidget\0\0", 14);
    ExpectReadFails(deep);

    // Dates no calendar holds, as a date property and inside a variant.
    TTestWidget dated;
    dated.When = QDateTime(QDate(2024, 2, 29), QTime(13, 45), Qt::UTC);
    static_cast<TTestItem*>(dated.Items()->AddItem())->Value = dated.When;
    const QByteArray withDates = WriteComponentToBytes(dated);
    for (const double days : {1.33248e51, -1e300, qQNaN(), qInf()}) {
        for (const QByteArray& tag : {QByteArray("\x04When\x11"), QByteArray("\x05Value\x11")}) {
            QByteArray badDate = withDates;
            const qsizetype at = badDate.indexOf(tag);
            ASSERT_GE(at, 0);
            // The 8 bytes after the tag are overwritten in place, so the stream keeps its length.
            badDate.replace(at + tag.size(), sizeof days, reinterpret_cast<const char*>(&days), sizeof days);
            ExpectReadFails(badDate);
        }
    }

    // Numbers that are no numbers (a page size or margin of a damaged report file).
    TTestWidget measured;
    measured.Ratio = 2.25;
    const QByteArray withRatio = WriteComponentToBytes(measured);
    const QByteArray tag("\x05Ratio\x15");
    const qsizetype at = withRatio.indexOf(tag);
    ASSERT_GE(at, 0);
    for (const double ratio : {qQNaN(), qInf(), -qInf()}) {
        QByteArray badRatio = withRatio;
        badRatio.replace(at + tag.size(), sizeof ratio, reinterpret_cast<const char*>(&ratio), sizeof ratio);
        ExpectReadFails(badRatio);
        TTestWidget root;
        try {
            ReadRootComponent(badRatio, root);
        } catch (const EReadError& e) {
            // The position reported is the offset of the tag, where the property's name begins.
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("pozycja %1)").arg(at))) << e.what();
        }
    }
}

// Streams of other writers hold the standard values this program does not write: short, long and
// wide strings, extended, single and currency numbers. They read as the texts and numbers they are.
TEST_F(Stream, EveryStandardValueTypeIsRead)
{
    // shortStr puts one length byte before the bytes, so it holds at most 255. le gives the raw
    // in-memory bytes of v.
    const auto shortStr = [](const QByteArray& s) { return char(s.size()) + s; };
    const auto le = [](auto v) { return QByteArray(reinterpret_cast<const char*>(&v), sizeof v); };
    const QByteArray polish1250("za\xbf\xf3\xb3\xe6"); // "zażółć" in the Windows code page
    QByteArray wide;
    // Built from UTF-16 units: the emoji takes two, so 4 characters are 5 units, the length
    // written in the wide-string case.
    for (const QChar c : QStringLiteral("gęś😀"))
        wide += le(c.unicode());
    // 2.5 as an 80-bit float: mantissa 0xA000000000000000, exponent 16384.
    const QByteArray extended = le(quint64(0xA000000000000000ULL)) + le(quint16(16384));
    // Setting 0x8000 in the exponent word flips the sign, giving -2.5.
    const QByteArray minusExtended = le(quint64(0xA000000000000000ULL)) + le(quint16(0x8000 | 16384));
    struct Case {
        const char* what;
        const char* prop;
        QByteArray value; // tag and bytes
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {"short string", "Text", '\x06' + shortStr(polish1250), QStringLiteral("zażółć")},
        {"long string", "Text", '\x0c' + le(quint32(polish1250.size())) + polish1250, QStringLiteral("zażółć")},
        {"wide string", "Text", '\x12' + le(quint32(5)) + wide, QStringLiteral("gęś😀")},
        {"extended", "Ratio", '\x05' + extended, 2.5},
        {"negative extended", "Ratio", '\x05' + minusExtended, -2.5},
        {"single", "Ratio", '\x0f' + le(0.75f), 0.75},
        {"currency", "Ratio", '\x10' + le(qint64(123456)), 12.3456},
        {"list of every kind of string", "Lines",
         '\x01' + ('\x06' + shortStr("a")) + ('\x0c' + le(quint32(1)) + "b") + ('\x12' + le(quint32(1)) + le(u'c'))
             + ('\x14' + le(quint32(1)) + "d") + '\0',
         QStringList{"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        // The smallest whole stream: signature, class, name "W", one property and its value, then
        // the ends of properties and of children.
        const QByteArray bytes = QByteArray("TPF0") + shortStr("TTestWidget") + shortStr("W") + shortStr(c.prop)
                                 + c.value + '\0' + '\0';
        TTestWidget root;
        try {
            ReadRootComponent(bytes, root);
        } catch (const EReadError& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
            continue;
        }
        const QVariant got = root.property(c.prop);
        // Doubles are compared within a few ULPs; the other values must be exactly equal.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(got.toDouble(), c.expected.toDouble()) << c.what;
        else
            EXPECT_EQ(got, c.expected) << c.what;
        // Read back, the value is written as this program writes it, and reads the same.
        TTestWidget again;
        // Written again in this program's own form, then read back, it must give the same value.
        ReadRootComponent(WriteComponentToBytes(root), again);
        EXPECT_EQ(again.property(c.prop), got) << c.what;
    }
    // A wide string longer than the stream is a clear error.
    ExpectReadFails(QByteArray("TPF0") + shortStr("TTestWidget") + shortStr("W") + shortStr("Text") + '\x12'
                    + le(quint32(0x7fffffff)) + "ab");
}

TEST_F(Stream, ReadingNamesThatTheRootAlreadyHoldsIsRefusedAsAWhole)
{
    const auto root = MakeTree();
    const QByteArray bytes = WriteComponentToBytes(*root);
    // Reading a tree into the root it came from clashes on every name, so nothing is added and the
    // count stays 3.
    EXPECT_THROW(ReadRootComponent(bytes, *root), EReadError);
    EXPECT_EQ(root->ComponentCount(), 3);
}

TEST(Component, NamesAreIdentifiersUniqueInTheOwnerIgnoringCase)
{
    TTestWidget owner;
    auto* a = new TTestNode;
    owner.InsertComponent(a);
    a->SetName(QStringLiteral("Tekst_0"));
    auto* b = new TTestNode;
    owner.InsertComponent(b);
    // Names are checked case-insensitively among the owner's components, and must start with a
    // letter or underscore and hold only ASCII letters, digits and underscores.
    EXPECT_THROW(b->SetName(QStringLiteral("TEKST_0")), EComponentError);
    EXPECT_THROW(b->SetName(QStringLiteral("Tekst 1")), EComponentError);
    EXPECT_THROW(b->SetName(QStringLiteral("Łódź")), EComponentError);
    EXPECT_THROW(b->SetName(QStringLiteral("1abc")), EComponentError);
    b->SetName(QStringLiteral("_x1"));
    EXPECT_EQ(owner.FindComponent(QStringLiteral("_X1")), b);
    // Empty names may repeat.
    auto* c = new TTestNode;
    auto* d = new TTestNode;
    owner.InsertComponent(c);
    owner.InsertComponent(d);
    // Two unnamed components join a and b without clashing, making 4.
    EXPECT_EQ(owner.ComponentCount(), 4);
    // Names are found through an index that follows renames, removals and frees.
    const unsigned generation = owner.NameGeneration();
    b->SetName(QStringLiteral("Nowa"));
    EXPECT_EQ(owner.FindComponent(QStringLiteral("_x1")), nullptr);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("NOWA")), b);
    owner.RemoveComponent(b);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Nowa")), nullptr);
    delete b;
    delete a;
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Tekst_0")), nullptr);
    // Across the rename, the removal and the two deletes the generation rises by 3.
    EXPECT_EQ(owner.NameGeneration(), generation + 3);
    // The name a held is free again once a is freed.
    c->SetName(QStringLiteral("Tekst_0"));
    EXPECT_EQ(owner.FindComponent(QStringLiteral("tekst_0")), c);
}

TEST(Component, OwnerFreesItsComponentsWhateverTheirParent)
{
    // QPointer turns null when the widget is destroyed, which shows what was freed.
    QPointer<TTestWidget> child;
    QPointer<TTestWidget> grandChild;
    {
        TTestWidget owner;
        child = new TTestWidget;
        grandChild = new TTestWidget;
        owner.InsertComponent(child);
        owner.InsertComponent(grandChild);
        child->SetParentComponent(&owner);
        grandChild->SetParentComponent(child);
        // Moving a control to another parent keeps its place in the owner's list.
        grandChild->SetParentComponent(&owner);
        grandChild->SetParentComponent(child);
        // After moving away and back, grandChild keeps index 1 in the owner's list.
        EXPECT_EQ(owner.ComponentIndex(grandChild), 1);
        // Freeing a parent frees what sits on it, which leaves the owner's list.
        auto* extra = new TTestWidget;
        owner.InsertComponent(extra);
        extra->SetParentComponent(grandChild);
        delete grandChild.data();
        // Deleting grandChild also frees extra, which sits on it; both leave the list, so only
        // child remains.
        EXPECT_EQ(owner.ComponentCount(), 1);
    }
    // The owner's destruction freed child.
    EXPECT_TRUE(child.isNull());
}

} // namespace
