// The program's entry point.
#include <cstdio>
#include <exception>
#include <string>

#include "Debug_Log.h"
#include "GameInit.h"
#include "Game_Run.h"
#include "Large_Memory.h"

int main(int argc, char** argv) {
  // Large blocks of fresh memory (the software renderer's textures above
  // all) cost far less in huge pages; this may start the program again.
  Large_Memory_Restart_For_Huge_Pages(argv);
  // Pictures of a megabyte or more (world sections, masks, decoded files)
  // give their memory back when they go.
  Large_Memory_Own_Pages_From(std::size_t(1) << 20);
  try {
    return Game_Init_Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "globarch: %s\n", e.what());
    // The log keeps the cause, and the lines still buffered are written out.
    Debug_Log_Write(std::string("globarch: ") + e.what());
    Game_Init_Free_Globals();
    return 1;
  }
}
