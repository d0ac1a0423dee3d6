#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backend/sdl/GlProbe.h"
#include "engine/backend/sdl/SdlRenderView.h"

namespace mf {
namespace {

TEST(RendererChoiceTest, SoftwareRasterizersAreKnownByTheirRendererString) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on LLVMPIPE", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSoftwareRasterizer(c.renderer), c.software) << c.renderer;
    }
}

TEST(RendererChoiceTest, AutoDrawsInSoftwareOnASoftwareGlDriverUnlessGlIsAskedFor) {
    const struct {
        const char* configured;
        const char* env;
        const char* gl;  // what the probe finds
        const char* driver;
        bool probed;
    } cases[] = {
        {"auto", nullptr, "llvmpipe (LLVM 15.0.6, 256 bits)", "software", true},
        {"auto", "", "softpipe", "software", true},
        {"auto", nullptr, "Mesa Intel(R) Xe Graphics (TGL GT2)", "opengl", true},
        {"auto", nullptr, "", "software", true},  // no GL at all
        {"opengl", nullptr, "llvmpipe", "opengl", false},
        {"software", nullptr, "Mesa Intel(R) Xe Graphics", "software", false},
        {"auto", "opengl", "llvmpipe", "opengl", false},
        {"opengl", "software", "Mesa Intel(R) Xe Graphics", "software", false},
    };
    for (const auto& c : cases) {
        bool probed = false;
        std::string why;
        const std::string driver = chooseRenderDriver(
            c.configured, c.env,
            [&] {
                probed = true;
                return std::string(c.gl);
            },
            why);
        EXPECT_EQ(driver, c.driver)
            << c.configured << " / " << (c.env ? c.env : "-") << " / " << c.gl;
        EXPECT_EQ(probed, c.probed) << c.configured << " / " << c.gl;
        EXPECT_NE(why.find(driver), std::string::npos) << why;
    }
}

// A cached answer is given at once, cut to its first line; the probe then writes the cache
// again for the next run.
TEST(RendererChoiceTest, ProbeAnswersFromItsCacheAndRefreshesIt) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("mf-probe-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string cache = (dir / "renderer-probe.txt").string();
    std::ofstream(cache) << "cached renderer\nsecond line\n";
    {
        GlProbe probe;
        probe.start(cache);
        EXPECT_EQ(probe.renderer(), "cached renderer");
        EXPECT_TRUE(probe.fromCache());
    }  // waits for the child (or ends it)
    std::ifstream in(cache);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line, "cached renderer") << "the child did not refresh the cache";
    EXPECT_FALSE(std::filesystem::exists(cache + ".tmp"));
    {
        GlProbe probe;  // no cache: the child's own answer
        probe.start("");
        EXPECT_EQ(probe.renderer(), line);
        EXPECT_FALSE(probe.fromCache());
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mf
