/*
 * Tests reading and writing components as text: a widget with every kind of published property and
 * a form that publishes fields and a handler are read from a textual form description. Setters log
 * into gLog, so a test can check the order in which properties, forward references and Loaded
 * calls happen, not just the final values. Other tests cover errors that name line and column,
 * freeing components after a failed read, per-owner name uniqueness, scaling a form by its
 * designed text height, and controls handling mouse, keys and painting. The Streams fixture
 * registers the classes and installs the log before each test and detaches it after.
 */
#include "platform/streams.h"

#include <gtest/gtest.h>

#include "platform/forms.h"
#include "platform/message_loop.h"
#include "platform/window_system.h"

namespace plotvane {
namespace {

// Set only between the fixture's SetUp and TearDown; while it is null, Log drops its entries, so
// setters called outside a test record nothing.
std::vector<std::string>* gLog = nullptr;
void Log(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

// TestModeType lists the names in the enumerators' order; both the single Mode and the set Modes
// are published through it.
enum TTestMode : std::uint8_t { tmOff, tmSlow, tmFast };
// A function-local static is built once on first call, so every registration refers to the same
// type object.
const TEnumType& TestModeType() {
    static const TEnumType t{"TTestMode", {"tmOff", "tmSlow", "tmFast"}};
    return t;
}
using TTestModes = TSet<TTestMode>;

// Published as the widget's sub-object "Inner", so a stream addresses its properties as
// Inner.Level and Inner.Colour; only SetLevel logs, which places the nested assignment in the read
// order.
class TTestInner : public TPersistent {
    PLOTVANE_CLASS(TTestInner)
public:
    int Level() const { return FLevel; }
    void SetLevel(int v) { FLevel = v; Log("Inner.Level=" + std::to_string(v)); }
    TColor Colour() const { return FColour; }
    void SetColour(TColor v) { FColour = v; }

private:
    int FLevel = 1;
    TColor FColour = clBlack;
};
PLOTVANE_DEFINE_CLASS(TTestInner, TPersistent)
void TTestInner::RegisterPublished(TClassBuilder<TTestInner>& b) {
    // The declared default 1 equals FLevel's initial value; the writer leaves out properties equal
    // to their declared defaults.
    b.Int("Level", &TTestInner::Level, &TTestInner::SetLevel, 1);
    b.Color("Colour", &TTestInner::Colour, &TTestInner::SetColour, clBlack);
}

// Logging setters prefix the component's Name(), so one log can tell Widget1 from Widget2; Events
// records handled input and paints for the Controls tests.
class TTestWidget : public TCustomControl {
    PLOTVANE_CLASS(TTestWidget)
public:
    explicit TTestWidget(TComponent* owner) : TCustomControl(owner) { ++Live; }
    // Removing the free notification from the partner keeps it from later notifying a widget that
    // no longer exists.
    ~TTestWidget() override {
        if (FPartner) FPartner->RemoveFreeNotification(this);
        --Live;
    }
    // Raised in the constructor and lowered in the destructor, so zero after a read means every
    // widget made for it was freed.
    static inline int Live = 0;
    int Count() const { return FCount; }
    void SetCount(int v) {
        FCount = v;
        // " loading" is added while csLoading is set, which shows Count is assigned during the
        // read, before Loaded runs.
        Log(Name() + ".Count=" + std::to_string(v) + (ComponentState().Contains(csLoading) ? " loading" : ""));
    }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; Log(Name() + ".Ratio"); }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& v) { FTitle = v; Log(Name() + ".Title"); }
    TTestMode Mode() const { return FMode; }
    void SetMode(TTestMode v) { FMode = v; }
    TTestModes Modes() const { return FModes; }
    void SetModes(TTestModes v) { FModes = v; }
    std::uint8_t Small() const { return FSmall; }
    void SetSmall(std::uint8_t v) { FSmall = v; }
    bool Flag() const { return FFlag; }
    void SetFlag(bool v) { FFlag = v; }
    char Letter() const { return FLetter; }
    void SetLetter(char v) { FLetter = v; }
    TTestWidget* Partner() const { return FPartner; }
    // Unregisters from the old partner before switching, then asks the new one for free
    // notification, so Notification clears FPartner if the partner is destroyed first; a null
    // partner logs "nil".
    void SetPartner(TTestWidget* v) {
        if (FPartner) FPartner->RemoveFreeNotification(this);
        FPartner = v;
        if (v) v->FreeNotification(this);
        Log(Name() + ".Partner=" + (v ? v->Name() : "nil"));
    }
    TTestInner& Inner() { return FInner; }
    const std::vector<std::string>& Lines() const { return FLines; }
    void SetLines(const std::vector<std::string>& v) { FLines = v; }
    const std::vector<std::uint8_t>& Data() const { return FData; }
    void SetData(const std::vector<std::uint8_t>& v) { FData = v; }
    TNotifyEvent OnPing;
    // Returned as the dialog code from WMGetDlgCode; zero means the widget wants neither Tab nor
    // arrows, so the form moves focus on Tab.
    int DlgCode = 0;
    std::vector<std::string> Events;

    // A Count below zero is refused once the whole stream is read, as a chart refuses ranges.
    void Loaded() override {
        TCustomControl::Loaded();
        Log(Name() + ".Loaded");
        // Thrown after the base Loaded has run and after logging; the refusal test expects this
        // exact message to reach the caller.
        if (FCount < 0) throw Exception("Count must not be negative.");
    }

protected:
    void Notification(TComponent* c, TOperation op) override {
        TCustomControl::Notification(c, op);
        // Clearing the pointer on opRemove is what keeps FPartner from dangling once the partner
        // is freed.
        if (op == opRemove && c == FPartner) FPartner = nullptr;
    }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
        // ssDouble marks the down that the platform delivers for a double click; the expected
        // events show it as "down double 7,6".
        Events.push_back("down" + std::string(s.Contains(ssDouble) ? " double" : "") + " " + std::to_string(x) + "," + std::to_string(y));
        TCustomControl::MouseDown(b, s, x, y);
    }
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
        Events.push_back("up");
        TCustomControl::MouseUp(b, s, x, y);
    }
    void MouseMove(TShiftState s, int x, int y) override {
        Events.push_back("move" + std::string(s.Contains(ssLeft) ? " left" : ""));
        TCustomControl::MouseMove(s, x, y);
    }
    void Click() override { Events.push_back("click"); }
    void DblClick() override { Events.push_back("dblclick"); }
    void KeyDown(int& key, TShiftState) override { Events.push_back("key " + std::to_string(key)); }
    void WMGetDlgCode(TMessage& m) override {
        TCustomControl::WMGetDlgCode(m);
        // The base runs first, then its result is overwritten, so DlgCode alone decides which keys
        // the widget receives.
        m.Result = DlgCode;
    }
    void Paint() override {
        // Fills the client area red so the headless test can check a pixel against 0xFF0000 after
        // a paint.
        Canvas().Brush().SetColor(clRed);
        Canvas().FillRect(ClientRect());
        Events.push_back("paint");
    }

private:
    int FCount = 0;
    double FRatio = 0.5;
    std::string FTitle;
    TTestMode FMode = tmOff;
    TTestModes FModes;
    std::uint8_t FSmall = 0;
    bool FFlag = false;
    char FLetter = 'a';
    TTestWidget* FPartner = nullptr;
    TTestInner FInner;
    std::vector<std::string> FLines;
    std::vector<std::uint8_t> FData;
};
PLOTVANE_DEFINE_CLASS(TTestWidget, TCustomControl)
void TTestWidget::RegisterPublished(TClassBuilder<TTestWidget>& b) {
    b.Int("Count", &TTestWidget::Count, &TTestWidget::SetCount, 0);
    b.Float("Ratio", &TTestWidget::Ratio, &TTestWidget::SetRatio, 0.5L);
    b.String("Title", &TTestWidget::Title, &TTestWidget::SetTitle);
    b.Enum("Mode", TestModeType(), &TTestWidget::Mode, &TTestWidget::SetMode, tmOff);
    b.Enum("Modes", TestModeType(), &TTestWidget::Modes, &TTestWidget::SetModes, 0);
    // The accessors use std::uint8_t, and the malformed-stream test expects Small = 256 to be
    // refused as out of range 0..255.
    b.Int("Small", &TTestWidget::Small, &TTestWidget::SetSmall, 0);
    b.Bool("Flag", &TTestWidget::Flag, &TTestWidget::SetFlag, false);
    b.Char("Letter", &TTestWidget::Letter, &TTestWidget::SetLetter, 'a');
    // Resolved by component name; the read log shows Partner set only after Widget2 has been read,
    // so a stream may refer forward.
    b.Component<TTestWidget>("Partner", &TTestWidget::Partner, &TTestWidget::SetPartner);
    // Registered with a getter only: the sub-object is changed in place through its own published
    // properties, never replaced.
    b.Object("Inner", &TTestWidget::Inner);
    b.Strings("Lines", &TTestWidget::Lines, &TTestWidget::SetLines);
    b.Binary("Data", &TTestWidget::Data, &TTestWidget::SetData);
    // Bound by the name of a method the form publishes, as OnPing = PingHandler in kForm.
    b.Event("OnPing", &TTestWidget::OnPing);
}

class TTestForm : public TForm {
    PLOTVANE_CLASS(TTestForm)
public:
    explicit TTestForm(TComponent* owner) : TForm(owner) {}
    TTestWidget* Widget1 = nullptr;
    TTestWidget* Widget2 = nullptr;
    int Pings = 0;
    // Adds 1 when the sender is Widget1 and 100 for any other sender, so a total of 101 shows both
    // widgets' events were bound and pass themselves as sender.
    void PingHandler(TObject* sender) { Pings += sender == Widget1 ? 1 : 100; }
    void Loaded() override {
        TForm::Loaded();
        Log(Name() + ".Loaded");
    }
};
PLOTVANE_DEFINE_CLASS(TTestForm, TForm)
void TTestForm::RegisterPublished(TClassBuilder<TTestForm>& b) {
    // The reader sets these to the components of the same name; a read that fails leaves them
    // null.
    b.Field("Widget1", &TTestForm::Widget1);
    b.Field("Widget2", &TTestForm::Widget2);
    // Publishing PingHandler lets a stream bind events to it; a name the form does not publish
    // gives the "is not published" error.
    b.Method("PingHandler", &TTestForm::PingHandler);
}

class Streams : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration lets the reader create components from the class names a stream gives; an
        // unregistered name is an unknown class.
        RegisterClass(TTestWidget::StaticClassInfo());
        RegisterClass(TTestForm::StaticClassInfo());
        RegisterClass(TForm::StaticClassInfo());
        gLog = &log;
        // Form scaling compares the screen's pixels per inch with the stream's, so every test
        // starts from a known 96.
        Screen().SetPixelsPerInch(96);
    }
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
};

// Exercises the string syntax: a doubled quote, #39 character codes and '+' continuation join into
// "It's a 'test' form"; $10 is hexadecimal 16; the Data braces hold hex bytes in either case;
// Partner names Widget2 before Widget2 is read.
const char* kForm = R"(object TestForm: TTestForm
  Left = 10
  Caption = 'It''s a '#39'test'#39 +
    ' form'
  ClientWidth = 300
  ClientHeight = 200
  Font.Height = -13
  Font.Style = [fsBold]
  object Widget1: TTestWidget
    Count = 3
    Partner = Widget2
    Inner.Level = 7
    Inner.Colour = clSkyBlue
    OnPing = PingHandler
    Ratio = -2.5e-3
    Mode = tmFast
    Modes = [tmSlow, tmFast]
    Lines = (
      'one'
      'two')
    Data = {0A0bFF}
  end
  object Widget2: TTestWidget
    Left = 20
    Count = $10
    Title = 'second'
    Small = 255
    Flag = True
    Letter = 'z'
    Cursor = crCross
    OnPing = PingHandler
  end
end
)";

TEST_F(Streams, ReadsFormWithNestedObjectsReferencesAndEvents) {
    TTestForm form(nullptr);
    ReadComponentRes(kForm, form);
    // Properties are set in stream order while loading; the Partner reference is resolved only
    // once both widgets exist; then Loaded runs for the form and afterwards for each widget in
    // order.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Widget1.Count=3 loading", "Inner.Level=7", "Widget1.Ratio", "Widget2.Count=16 loading",
                       "Widget2.Title", "Widget1.Partner=Widget2", "TestForm.Loaded", "Widget1.Loaded", "Widget2.Loaded"}));
    EXPECT_EQ(form.Name(), "TestForm");
    EXPECT_EQ(form.Caption(), "It's a 'test' form");
    EXPECT_EQ(form.Width(), 300);
    EXPECT_TRUE(form.Font().Style().Contains(fsBold));
    ASSERT_NE(form.Widget1, nullptr);
    ASSERT_NE(form.Widget2, nullptr);
    TTestWidget& w1 = *form.Widget1;
    TTestWidget& w2 = *form.Widget2;
    EXPECT_EQ(w1.Owner(), &form);
    EXPECT_EQ(w1.Parent(), &form);
    EXPECT_EQ(w1.Partner(), &w2);
    EXPECT_EQ(w1.Inner().Level(), 7);
    EXPECT_EQ(w1.Inner().Colour(), clSkyBlue);
    EXPECT_DOUBLE_EQ(w1.Ratio(), -2.5e-3);
    EXPECT_EQ(w1.Mode(), tmFast);
    EXPECT_EQ(w1.Modes(), (TTestModes{tmSlow, tmFast}));
    EXPECT_EQ(w1.Lines(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(w1.Data(), (std::vector<std::uint8_t>{0x0A, 0x0B, 0xFF}));
    EXPECT_EQ(w2.Small(), 255);
    EXPECT_TRUE(w2.Flag());
    EXPECT_EQ(w2.Letter(), 'z');
    EXPECT_EQ(w2.Cursor(), crCross);
    // csLoading is cleared once the read and every Loaded have finished.
    EXPECT_FALSE(w1.ComponentState().Contains(csLoading));
    // Controls without a font of their own take the form's.
    EXPECT_TRUE(w1.ParentFont());
    EXPECT_EQ(w1.Font().Height(), -13);
    ASSERT_TRUE(w1.OnPing);
    w1.OnPing(&w1);
    w2.OnPing(&w2);
    // Widget1's ping adds 1 and Widget2's adds 100, giving 101.
    EXPECT_EQ(form.Pings, 101);
}

TEST_F(Streams, WriterRoundTrip) {
    TTestForm form(nullptr);
    ReadComponentRes(kForm, form);
    const std::string written = WriteComponentRes(form);
    // Declared defaults are left out; everything else comes back.
    EXPECT_EQ(written.find("Flag = False"), std::string::npos);
    EXPECT_NE(written.find("Inner.Colour = clSkyBlue"), std::string::npos) << written;
    EXPECT_NE(written.find("OnPing = PingHandler"), std::string::npos);
    TComponent* copy = ReadComponent(written);
    ASSERT_NE(copy, nullptr);
    auto* f2 = dynamic_cast<TTestForm*>(copy);
    ASSERT_NE(f2, nullptr);
    // Writing the copy gives exactly the same text, so one write and read reproduce the form.
    EXPECT_EQ(WriteComponentRes(*f2), written);
    EXPECT_EQ(f2->Caption(), form.Caption());
    EXPECT_EQ(f2->Widget1->Partner(), f2->Widget2);
    EXPECT_DOUBLE_EQ(f2->Widget1->Ratio(), -2.5e-3);
    EXPECT_EQ(f2->Widget1->Data(), form.Widget1->Data());
    // ReadComponent with no root returns a component the caller owns and must delete.
    delete copy;
}

TEST_F(Streams, MalformedStreamsNameLineColumnAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each message is matched as a substring of the error's message. Columns count from 1 at the
    // offending token: in "  Left = 'x'" the two spaces and "Left = " take nine columns, so the
    // value starts at column 10.
    const Case cases[] = {
        {"object A: TNoSuchClass\nend\n", "line 1, column 1: unknown class TNoSuchClass"},
        {"object A: TTestForm\n  object W: TNoSuch\n  end\nend\n", "line 2, column 13: unknown class TNoSuch"},
        {"object A: TTestForm\n  Bogus = 1\nend\n", "line 2, column 3: unknown property Bogus of TTestForm"},
        {"object A: TTestForm\n  Font.Bogus = 1\nend\n", "line 2, column 3: unknown property Font.Bogus of TFont"},
        {"object A: TTestForm\n  Left = 'x'\nend\n", "line 2, column 10: expected an integer for Left but found a string"},
        {"object A: TTestForm\n  Left = 1.5\nend\n", "line 2, column 10: expected an integer for Left but found a number"},
        {"object A: TTestForm\n  BorderStyle = bsRound\nend\n", "line 2, column 17: unknown TFormBorderStyle value bsRound"},
        {"object A: TTestForm\n  Font.Style = [fsBold fsItalic]\nend\n", "line 2, column 24: expected \",\" or \"]\" but found \"fsItalic\""},
        {"object A: TTestForm\n  Caption = 'open\nend\n", "line 2, column 13: string is not closed before the end of the line"},
        {"object A: TTestForm\n  Left = 1\n", "line 3, column 1: expected \"end\" but found the end of the stream"},
        {"object A: TTestForm\n  Left =", "line 2, column 9: expected an integer for Left but found the end of the stream"},
        {"object A: TTestForm\n  OnShow = NoSuchMethod\nend\n", "line 2, column 12: method NoSuchMethod for OnShow is not published by TTestForm"},
        {"object A: TTestForm\n  object W: TTestWidget\n    Small = 256\n  end\nend\n", "line 3, column 13: value 256 is out of range for Small (0..255)"},
        {"object A: TTestForm\n  object W: TTestWidget\n    Partner = Nobody\n  end\nend\n", "line 3, column 15: component Nobody referred to by Partner does not exist"},
        {"object A: TTestForm\n  object W: TTestWidget\n  end\n  object W: TTestWidget\n  end\nend\n", "line 4, column 10: A component named W already exists"},
        {"object A: TTestForm\n  Font = 1\nend\n", "line 2, column 10: property Font is an object"},
        {"object A: TTestForm\nend\nextra", "line 3, column 1: expected the end of the stream but found \"extra\""},
        {"object A: TTestForm\n  Caption = #1114112\nend\n", "character code 1114112 is not a character"},
        {"object A: TTestForm\n  Left = 99999999999999999999\nend\n", "line 2, column 10: number 99999999999999999999 is too large"},
        {"", "line 1, column 1: expected \"object\" but found the end of the stream"},
        {"object A: TTestForm\n  Cursor = crNoSuch\nend\n", "line 2, column 12: expected an integer or a known identifier for Cursor but found \"crNoSuch\""},
        {"object A: TTestForm\n  Left ? 3\nend\n", "line 2, column 8: unexpected character \"?\""},
    };
    for (const Case& k : cases) {
        try {
            TComponent* c = ReadComponent(k.text);
            // A read that wrongly succeeds is freed before the failure is reported, so the loop
            // goes on to the next case.
            delete c;
            ADD_FAILURE() << "no error for:\n" << k.text;
        } catch (const EReadError& e) {
            EXPECT_NE(e.Message().find(k.message), std::string::npos) << "got: " << e.Message() << "\nwant: " << k.message;
        }
    }
    // A failed read into an existing form leaves no half-made components behind.
    TTestForm form(nullptr);
    // Count = x fails while Widget1 is being read into an existing form.
    EXPECT_THROW(ReadComponentRes("object F: TTestForm\n  object Widget1: TTestWidget\n    Count = x\n  end\nend\n", form),
                 EReadError);
    // The half-read widget is gone from the form and the published field is not left pointing at
    // it.
    EXPECT_EQ(form.ComponentCount(), 0);
    EXPECT_EQ(form.Widget1, nullptr);
}

TEST_F(Streams, RefusalInLoadedKeepsItsMessageAndFreesTheTreeMadeForIt) {
    // The stream reads without error, but Widget2's Count of -1 makes its Loaded throw.
    const char* text = "object F: TTestForm\n  object Widget1: TTestWidget\n  end\n"
                       "  object Widget2: TTestWidget\n    Count = -1\n  end\nend\n";
    try {
        delete ReadComponent(text);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Count must not be negative.");
    }
    // Includes Widget1, whose own Loaded succeeded: with no root given, the whole tree made for
    // the read is freed.
    EXPECT_EQ(TTestWidget::Live, 0);
    // A given root keeps the components it owns until it goes itself.
    {
        TTestForm form(nullptr);
        EXPECT_THROW(ReadComponentRes(text, form), Exception);
        // With a root given, both widgets stay owned by the form and are freed only when the form
        // goes at the closing brace, which the next check confirms.
        EXPECT_EQ(form.ComponentCount(), 2);
    }
    EXPECT_EQ(TTestWidget::Live, 0);
}

TEST_F(Streams, ComponentNamesAreUniquePerOwner) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Scale1");
    try {
        // Names are compared ignoring case, so SCALE1 clashes with Scale1, and
        // FindComponent("scale1") below finds a.
        b->SetName("SCALE1");
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named SCALE1 already exists");
    }
    // A name that starts with a digit is refused.
    EXPECT_THROW(b->SetName("1abc"), EComponentError);
    // The same name under another owner is fine.
    TComponent other(nullptr);
    auto* c = new TComponent(&other);
    c->SetName("Scale1");
    EXPECT_EQ(owner.FindComponent("scale1"), a);
    // Owned components go with their owner; the owner forgets those destroyed first.
    delete a;
    // Deleting a removes it from its owner's list; b stays and is freed with the owner.
    EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST_F(Streams, FormScalingByDesignedTextHeight) {
    const char* text = "object TestForm: TTestForm\n  ClientWidth = 895\n  ClientHeight = 461\n  Font.Height = -13\n"
                       "  object Widget1: TTestWidget\n    Left = 8\n    Top = 8\n    Width = 881\n    Height = 449\n  end\n"
                       "  PixelsPerInch = 120\n  TextHeight = 16\nend\n";
    struct Case { int screen; int width, height, wLeft, wWidth, wHeight, font; };
    // Sizes scale by the screen's text height over the designed 16. At 96 the text is 13 high: 895
    // × 13/16 = 727.19 gives 727, 8 × 13/16 = 6.5 gives 7, and font -13 × 13/16 = -10.56 gives
    // -11.
    const Case cases[] = {
        {120, 895, 461, 8, 881, 449, -13},
        {96, 727, 375, 7, 716, 365, -11},  // text 13 pixels high instead of 16
        {144, 1063, 547, 10, 1046, 533, -15},
    };
    for (const Case& k : cases) {
        Screen().SetPixelsPerInch(k.screen);
        TTestForm form(nullptr);
        ReadComponentRes(text, form);
        EXPECT_EQ(form.Width(), k.width) << k.screen;
        EXPECT_EQ(form.Height(), k.height) << k.screen;
        EXPECT_EQ(form.Widget1->Left(), k.wLeft) << k.screen;
        EXPECT_EQ(form.Widget1->Width(), k.wWidth) << k.screen;
        EXPECT_EQ(form.Widget1->Height(), k.wHeight) << k.screen;
        EXPECT_EQ(form.Font().Height(), k.font) << k.screen;
        EXPECT_EQ(form.PixelsPerInch(), k.screen);
    }
    // Restores the baseline the fixture sets, for the tests that run after.
    Screen().SetPixelsPerInch(96);
}

TEST_F(Streams, AssignErrorNamesBothClasses) {
    TFont font;
    TPen pen;
    try {
        // Assigning between unrelated persistent classes raises EAssignError naming the source
        // class first, then the target.
        font.Assign(&pen);
        ADD_FAILURE();
    } catch (const EAssignError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TPen to a TFont");
    }
}

class Controls : public Streams {};

TEST_F(Controls, MouseMessagesArriveInThePlatformsOrder) {
    TTestForm form(nullptr);
    auto* w = new TTestWidget(&form);
    w->SetParent(&form);
    w->SetBounds(0, 0, 50, 40);
    int downs = 0;
    w->OnMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int, int) { downs += sender == w; };
    // Each message carries its point in LParam, built by MouseMessage.
    w->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MouseMessage(0, 0, 5, 6).LParam);
    w->Perform(WM_MOUSEMOVE, MK_LBUTTON, MouseMessage(0, 0, 7, 6).LParam);
    w->Perform(WM_LBUTTONUP, 0, MouseMessage(0, 0, 7, 6).LParam);
    w->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MouseMessage(0, 0, 7, 6).LParam);
    w->Perform(WM_LBUTTONUP, 0, MouseMessage(0, 0, 70, 6).LParam);  // released outside: no click
    // The click is reported before its up, and a double click arrives as a down with ssDouble; the
    // last up, at x = 70 beyond the 50-wide bounds, gives no click.
    EXPECT_EQ(w->Events, (std::vector<std::string>{"down 5,6", "move left", "click", "up", "dblclick", "down double 7,6", "up"}));
    // OnMouseDown fires for both the plain down and the double-click down.
    EXPECT_EQ(downs, 2);

    TClickTracker clicks;
    EXPECT_FALSE(clicks.IsDoubleClick(mbLeft, 1000, 10, 10));
    // The second press, 300 ms after the first and one pixel off in each direction, pairs with it.
    EXPECT_TRUE(clicks.IsDoubleClick(mbLeft, 1300, 11, 9));
    EXPECT_FALSE(clicks.IsDoubleClick(mbLeft, 1400, 11, 9));   // a third press starts afresh
    EXPECT_FALSE(clicks.IsDoubleClick(mbLeft, 2000, 11, 9));   // too late
    EXPECT_FALSE(clicks.IsDoubleClick(mbLeft, 2100, 20, 9));   // too far
    EXPECT_FALSE(clicks.IsDoubleClick(mbRight, 2200, 20, 9));  // another button
}

TEST_F(Controls, DialogCodeDecidesWhoGetsTabAndArrows) {
    TTestForm form(nullptr);
    auto* a = new TTestWidget(&form);
    auto* b = new TTestWidget(&form);
    for (TTestWidget* w : {a, b}) {
        w->SetParent(&form);
        w->SetTabStop(true);
    }
    form.Show();
    form.SetActiveControl(a);
    ASSERT_TRUE(a->Focused());
    TMessage tab{WM_KEYDOWN, VK_TAB, 0, 0};
    form.DispatchKey(tab);  // a does not want Tab: the focus moves on
    EXPECT_TRUE(b->Focused());
    EXPECT_TRUE(b->Events.empty() || b->Events.back() != "key 9");
    // Wanting Tab and arrows, b receives Tab as key 9 and Left as key 37 in KeyDown, and the focus
    // stays on it.
    b->DlgCode = DLGC_WANTARROWS | DLGC_WANTTAB;
    TMessage tab2{WM_KEYDOWN, VK_TAB, 0, 0};
    TMessage left{WM_KEYDOWN, VK_LEFT, 0, 0};
    form.DispatchKey(tab2);
    form.DispatchKey(left);
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(std::count(b->Events.begin(), b->Events.end(), "key 9"), 1);
    EXPECT_EQ(std::count(b->Events.begin(), b->Events.end(), "key 37"), 1);
}

TEST_F(Controls, HeadlessWindowsPaintWhenMessagesAreProcessed) {
    // The raw pointer remains usable while SetWindowSystem owns the object, until the previous
    // system is put back.
    auto* headless = new THeadlessWindowSystem;
    auto previous = SetWindowSystem(std::unique_ptr<TWindowSystem>(headless));
    {
        TTestForm form(nullptr);
        auto* w = new TTestWidget(&form);
        w->SetParent(&form);
        w->SetBounds(0, 0, 4, 3);
        // A control's handle is made only when its form is shown.
        EXPECT_FALSE(w->HandleAllocated());
        form.Show();
        EXPECT_TRUE(w->HandleAllocated());
        headless->ProcessMessages();
        EXPECT_EQ(w->Events, (std::vector<std::string>{"paint"}));
        EXPECT_EQ(w->Surface().ScanLine(2)[3], 0xFF0000u);
        w->Invalidate();
        // Two invalidations merge into one paint, delivered after the posted mouse move.
        w->Invalidate();
        headless->Post(*w, MouseMessage(WM_MOUSEMOVE, 0, 1, 1));
        headless->ProcessMessages();
        EXPECT_EQ(w->Events, (std::vector<std::string>{"paint", "move", "paint"}));
        w->Invalidate();
        EXPECT_TRUE(MessageLoop().PaintRequested());  // where any host finds it
        // The headless system records the message box text instead of showing anything.
        MessageDlg("Plotvane: Cannot share data with myself", mtInformation, {mbOK}, 0);
        EXPECT_EQ(headless->MessageBoxes, (std::vector<std::string>{"Plotvane: Cannot share data with myself"}));
    }  // destroyed with a paint pending: nothing is left to deliver to it
    // Destroying the form withdraws its pending paint request from the application loop.
    EXPECT_FALSE(MessageLoop().PaintRequested());
    headless->ProcessMessages();
    SetWindowSystem(std::move(previous));
}

}  // namespace
}  // namespace plotvane
