#pragma once
// Forms, the application object and the message box.
#include <string>

#include "platform/controls.h"

namespace plotvane {

enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition : std::uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                                poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
const TEnumType& FormBorderStyleType();
const TEnumType& PositionType();

using TCloseAction = int;  // caNone 0, caHide 1, caFree 2, caMinimize 3
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// A top-level window. Its Width and Height are its client size: the window manager adds the frame.
class TForm : public TCustomControl {
    PLOTVANE_CLASS(TForm)
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v);
    void SetClientWidth(int v) { SetWidth(v); }
    void SetClientHeight(int v) { SetHeight(v); }
    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle v) { FBorderStyle = v; }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition v) { FPosition = v; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { if (v > 0) FPixelsPerInch = v; }
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int v) { FTextHeight = v; }
    bool OldCreateOrder() const { return FOldCreateOrder; }
    void SetOldCreateOrder(bool v) { FOldCreateOrder = v; }
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* v);

    // Reads the stream registered for this form's class, if any, then raises OnCreate.
    void InitForm();
    // Creates the windows, raises OnShow and shows the form.
    void Show();
    void Hide();
    // Asks OnClose; the main form's closing ends the application.
    void Close();
    // Multiplies bounds and fonts by m / d, as a form designed for another text height needs.
    void ScaleBy(int m, int d);

    // Key messages for the form go to the focused control; Tab and the arrow keys move the
    // focus unless the control asks for them with WM_GETDLGCODE.
    void DispatchKey(TMessage& message);
    // Moves the focus to the next (or previous) control that takes it.
    void SelectNext(TWinControl* current, bool forward);

    TNotifyEvent OnShow, OnCreate, OnDestroy, OnHide, OnPaint;
    TCloseEvent OnClose;

protected:
    void Paint() override;
    void BoundsChanged() override;
    void AfterStreamRead() override;

private:
    std::string FCaption;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TPosition FPosition = poDesigned;
    int FPixelsPerInch = 96;
    int FTextHeight = 0;
    bool FOldCreateOrder = false;
    TWinControl* FActiveControl = nullptr;
};

class TApplication : public TComponent {
    PLOTVANE_CLASS(TApplication)
public:
    explicit TApplication(TComponent* owner);
    void Initialize() {}
    // Creates a form owned by the application, reads its stream; the first is the main form.
    template <class T>
    void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        if (!FMainForm) FMainForm = form;
        form->InitForm();
    }
    TForm* MainForm() const { return FMainForm; }
    // Shows the main form, if any, and runs the message loop until Terminate or the main form
    // closes, or until nothing is left to wait for (no window and no timer running).
    void Run();
    void Terminate() { FTerminated = true; }
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TForm* FMainForm = nullptr;
    bool FTerminated = false;
};

TApplication& Application();

// Form streams compiled into the program, by form class name.
void RegisterFormResource(const std::string& className, std::string text);
const std::string* FindFormResource(std::string_view className);

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr int mrOk = 1;
// The modal message box; only the information box with an OK button is offered.
int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);

}  // namespace plotvane
