#pragma once
// How the program's windows reach one another: the editor asks for its companions by signals
// and the batch window's run tells the editor when a batch runs; this connects them. Windows
// left out (null) are not connected, so a test may wire part of the program.
namespace vistrel {

class TAboutBox;
class TForm1;
class TForm2;
class TForm3;
class TForm5;
class TForm7;
class TForm8;

struct WindowSet {
    TForm1* editor = nullptr;
    TForm2* batch = nullptr;
    TForm3* options = nullptr;
    TAboutBox* about = nullptr;
    TForm5* copyright = nullptr;
    TForm7* directories = nullptr;
    TForm8* effects = nullptr;
};

void wireWindows(const WindowSet& windows);

} // namespace vistrel
