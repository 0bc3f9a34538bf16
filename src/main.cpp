// Apex Drift: picks the backends and runs the game.
#include "platform/app/app.h"

int main(int argc, char** argv) { return apex::App::Run(argc, argv); }
