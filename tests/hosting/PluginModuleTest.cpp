// The built plug-in binaries as a host's loader sees them, before any plug-in is created.
#include <gtest/gtest.h>

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{
const std::string vst3Binary = WUMP_VST3_BINARY_DIR "/Wump.so";
const std::string lv2Binary = WUMP_LV2_BUNDLE "/Wump.so";

// The dynamic symbols the binary defines, as `nm -D --defined-only` lists them (without versions).
bool definedSymbols(const std::string& binary, std::set<std::string>& names)
{
    const std::string command = "nm -D --defined-only '" + binary + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe == nullptr)
        return false;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr)
    {
        std::istringstream fields(line);
        std::string address, kind, name;
        if (!(fields >> address >> kind >> name))
            continue;
        names.insert(name.substr(0, name.find('@')));
    }
    return pclose(pipe.release()) == 0;
}
} // namespace

// A host process holds many plug-ins, each perhaps built on its own copy of the framework: a
// binary that exports more than its entry points can have its functions bound to another's.
TEST(PluginModule, ExportsOnlyItsEntryPoints)
{
    struct Case
    {
        const char* format;
        const std::string& binary;
        std::set<std::string> entryPoints;
    };
    const Case cases[] = {
        {"VST3", vst3Binary, {"GetPluginFactory", "ModuleEntry", "ModuleExit"}},
        {"LV2", lv2Binary, {"lv2_descriptor", "lv2ui_descriptor"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        std::set<std::string> names;
        ASSERT_TRUE(definedSymbols(c.binary, names)) << "nm could not read " << c.binary;
        std::string extra;
        int extras = 0;
        for (const auto& n : names)
            if (c.entryPoints.count(n) == 0 && ++extras <= 20)
                extra += "\n  " + n;
        EXPECT_EQ(extras, 0) << "besides the entry points it exports" << extra;
        for (const auto& e : c.entryPoints)
            EXPECT_EQ(names.count(e), 1u) << e << " is missing";
    }
}

// What hosts list beside the plug-in: the VST3 factory's maker, web site and mail, the same that
// the LV2 bundle names.
TEST(PluginModule, Vst3FactoryNamesTheMaker)
{
    void* module = dlopen(vst3Binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Entry = bool (*)(void*);
    using Exit = bool (*)();
    using GetFactory = Steinberg::IPluginFactory* (*) ();
    const auto entry = reinterpret_cast<Entry>(dlsym(module, "ModuleEntry"));
    const auto leave = reinterpret_cast<Exit>(dlsym(module, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory>(dlsym(module, "GetPluginFactory"));
    ASSERT_TRUE(entry != nullptr && leave != nullptr && getFactory != nullptr);
    ASSERT_TRUE(entry(module));

    auto* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    Steinberg::PFactoryInfo info;
    EXPECT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
    EXPECT_STREQ(info.vendor, WUMP_COMPANY_NAME);
    EXPECT_STREQ(info.url, WUMP_MAKER_WEBSITE);
    EXPECT_STREQ(info.email, WUMP_MAKER_MAIL);
    factory->release();

    EXPECT_TRUE(leave());
    dlclose(module);
}
