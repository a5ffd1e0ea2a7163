#pragma once
// The program's eight windows, created in their fixed order and wired to one another. Each has
// one owner: the editor belongs to this object, every other window to the window it serves as
// its Qt parent (the batch window, options, about, copyright setup and picture info to the
// editor; the directory selection and the effect chooser to the batch window). The copyright
// setup serves three windows and is shown over whichever one opens it.
#include <QStringList>

#include <memory>

namespace vistrel {

class TAboutBox;
class TForm1;
class TForm2;
class TForm3;
class TForm5;
class TForm6;
class TForm7;
class TForm8;

class ProgramWindows {
public:
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    TForm1& editor() const { return *editor_; }
    TForm2& batch() const { return *batch_; }
    TForm3& options() const { return *options_; }
    TAboutBox& about() const { return *about_; }
    TForm5& copyright() const { return *copyright_; }
    TForm6& inputInfo() const { return *inputInfo_; }
    TForm7& directories() const { return *directories_; }
    TForm8& effects() const { return *effects_; }

private:
    std::unique_ptr<TForm1> editor_;
    // Owned by their Qt parents, see above.
    TForm2* batch_ = nullptr;
    TForm3* options_ = nullptr;
    TAboutBox* about_ = nullptr;
    TForm5* copyright_ = nullptr;
    TForm6* inputInfo_ = nullptr;
    TForm7* directories_ = nullptr;
    TForm8* effects_ = nullptr;
};

} // namespace vistrel
