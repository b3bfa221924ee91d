#pragma once
// Where this build put the programs that the tests start, and the files
// they read. The paths are compiled into one small generated file
// (BuildPaths.cpp in the build folder, written by tests/CMakeLists.txt), not
// into the test programs' own compiles: those then hold no path of the clone,
// and a compile cache finds them again from a clone anywhere else.
namespace build_paths {

extern const char* const kSourceDir;       // the project's sources
extern const char* const kDefaultContent;  // the tests' default content: release/ and loose/
extern const char* const kQuillotrope2;    // the demo
extern const char* const kQ2capture;
extern const char* const kQ2content;
extern const char* const kQ2pack;
extern const char* const kQ2scene;         // empty where the scene importer is not built

}  // namespace build_paths
