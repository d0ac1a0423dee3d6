/*
 * Prepares one process for repeated runs of engine code on arbitrary bytes. After setUp() a target
 * can turn its input into text or a file and run frames on it. The director and the folder last
 * across inputs, so what one run leaves there can meet the next.
 */
#include "fuzz/FuzzSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/backend/headless/NullRenderer.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"

namespace mf::fuzz {

namespace {

std::string makeScratch() {
    // The process id keeps fuzzers running side by side out of each other's files.
    std::string dir = std::filesystem::temp_directory_path().string() + "/moonfold-fuzz-" +
                      std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

const std::string& scratch() {
    static const std::string dir = makeScratch();
    return dir;
}

void setUp() {
    // A local static is initialised on the first call alone, so later calls do nothing.
    static const bool done = [] {
        // A fuzzer runs millions of inputs: the log lines of bad ones would drown its output.
        setLogToStderr(false);
        FileUtils* files = FileUtils::getInstance();
        files->addSearchPath(scratch(), true);
        files->setWritablePath(scratch());
        Director* d = Director::getInstance();
        d->setRenderView(new NullRenderView("fuzz", Size(1136, 640)));
        d->runWithScene(Scene::create());
        frames(1);
        return true;
    }();
    (void)done;
}

std::string text(const uint8_t* data, size_t size) {
    // The length is passed because the input may hold zero bytes and need not end in one.
    return std::string(reinterpret_cast<const char*>(data), size);
}

void writeAsset(const std::string& name, const uint8_t* data, size_t size) {
    const std::filesystem::path path = std::filesystem::path(scratch()) / name;
    // Lets a name carry folders, such as ui/a.png.
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void frames(int count) {
    for (int i = 0; i < count; ++i) {
        Director::getInstance()->mainLoop(1.0f / 60.0f);
    }
    AutoreleasePool::current().clear();
}

}  // namespace mf::fuzz
