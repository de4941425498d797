// The desktop program.

#include "ui/frame/ProgramStart.hpp"

int main(int argc, char** argv) {
    return velmar::ui::RunProgram(argc, argv);
}
