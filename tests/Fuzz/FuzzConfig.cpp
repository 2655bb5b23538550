// Configuration documents into the engine's records: every category, from memory and through the configuration
// manager's files.

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzMessages.h"
#include "tests/Fuzz/FuzzTargets.h"

#include "Platform/Configuration/CfgData.h"
#include "Platform/Configuration/CfgDataFactory.h"
#include "Platform/Configuration/CfgMgr.h"
#include "Platform/Configuration/CfgXmlWriter.h"
#include "tests/Bases/TempDir.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"

#include <cstdio>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VeskFuzz {

namespace {

// The input's first byte: the category's place in the factory, and whether the manager reads the file as well.
constexpr std::uint8_t kThroughManager = 0x80;

std::string Saved(Vesk::CfgData& record) {
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    VESK_FUZZ_CHECK(record.Save(bytes, length) == 0 && bytes);
    std::unique_ptr<unsigned char[]> owned(bytes);
    return std::string(reinterpret_cast<char*>(bytes), length);
}

// A record saves unless its document is beyond the reader's bounds (it may be larger than the one it was read from).
bool SavedOrBeyondTheBounds(Vesk::CfgData& record, std::string& saved) {
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    if (record.Save(bytes, length) == 0 && bytes) {
        std::unique_ptr<unsigned char[]> owned(bytes);
        saved.assign(reinterpret_cast<char*>(bytes), length);
        return true;
    }
    Vesk::CfgXmlWriter writer;
    VESK_FUZZ_CHECK(writer.BeginDocument() == 1);
    record.WriteXml(writer);
    writer.EndDocument();
    unsigned long size = 0;
    const char* document = writer.GetXmlBuffer(size);
    VESK_FUZZ_CHECK(document && BeyondTheReadersBounds(document, size));
    return false;
}

// The category's record as a new manager loads it from the folder.
Vesk::CfgDataPtr Reloaded(const std::string& folder, unsigned long category) {
    Vesk::CfgMgr manager;
    manager.SetDataFactory(&RecordFactory());
    VESK_FUZZ_CHECK(manager.SetDir(folder) == 0);
    VESK_FUZZ_CHECK(manager.Load(category) == 0);
    Vesk::CfgDataPtr record;
    VESK_FUZZ_CHECK(manager.GetCfgData(category, record) == 0);
    return record;
}

// The manager, reading the document from the category's file among the files of every other category (missing
// here), agrees with the record's own load; what it saves reads back as the saved form (canonical) reads.
void ThroughManager(unsigned long category, const std::uint8_t* data, std::size_t size, const Vesk::CfgData* loaded,
                    const Vesk::CfgData* canonical) {
    // The manager's folder, one for the process.
    static TempDir folder;
    std::unique_ptr<Vesk::CfgData> named(RecordFactory().NewCfgData(category));
    std::string name;
    named->GetFileName(name);
    const std::string file = folder / name;
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        const bool written = std::fwrite(data, 1, size, out) == size;
        std::fclose(out);
        if (!written)
            return;
    }
    Vesk::CfgMgr manager;
    manager.SetDataFactory(&RecordFactory());
    VESK_FUZZ_CHECK(manager.SetDir(folder.Path()) == 0);
    std::set<unsigned long> failed;
    manager.Load(&failed);
    VESK_FUZZ_CHECK((failed.count(category) == 0) == (loaded != nullptr));
    Vesk::CfgDataPtr held;
    if (loaded) {
        VESK_FUZZ_CHECK(manager.GetCfgData(category, held) == 0);
        VESK_FUZZ_CHECK(held->Test(*loaded) != 0);
        // Saved by the manager, the record reads back through another one as its saved form reads; a record set in
        // its place (a new, empty one) is saved and read back in turn.
        VESK_FUZZ_CHECK(manager.Save(category) == 0);
        VESK_FUZZ_CHECK(Reloaded(folder.Path(), category)->Test(*canonical) != 0);
        std::set<unsigned long> categories;
        manager.GetCfgCategories(categories);
        VESK_FUZZ_CHECK(categories.count(category) == 1);
        std::list<Vesk::CfgDataPtr> records{Vesk::CfgDataPtr(RecordFactory().NewCfgData(category))};
        const Vesk::CfgDataPtr replacement = records.front();
        VESK_FUZZ_CHECK(manager.SetCfgData(records) == 0);
        VESK_FUZZ_CHECK(Reloaded(folder.Path(), category)->Test(*replacement) != 0);
    }
    std::remove(file.c_str());
}

} // namespace

int ConfigXml(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    Vesk::CfgDataFactory& factory = RecordFactory();
    const unsigned long category = factory.GetCategory((data[0] & ~kThroughManager) % factory.GetCategoryCount());
    std::vector<std::uint8_t> document(data + 1, data + size);
    std::unique_ptr<Vesk::CfgData> record(factory.NewCfgData(category));
    const bool loaded = record->Load(document.data(), static_cast<unsigned long>(document.size())) == 0;
    std::unique_ptr<Vesk::CfgData> again(record->NewCfgData());
    std::string saved;
    if (loaded && SavedOrBeyondTheBounds(*record, saved)) {
        // A document that loads saves, and what it saves loads and saves the same bytes. (The first save may leave
        // out what the record's form does not keep, such as a single server without an identifier.)
        VESK_FUZZ_CHECK(
            again->Load(reinterpret_cast<unsigned char*>(saved.data()), static_cast<unsigned long>(saved.size())) == 0);
        VESK_FUZZ_CHECK(Saved(*again) == saved);
    }
    if ((data[0] & kThroughManager) && (!loaded || !saved.empty()))
        ThroughManager(category, data + 1, size - 1, loaded ? record.get() : nullptr, again.get());
    return 0;
}

std::vector<Seed> ConfigSeeds() {
    std::vector<Seed> seeds;
    Vesk::CfgDataFactory& factory = RecordFactory();
    for (auto& record : VeskTest::FullRecordOfEveryCategory()) {
        std::uint8_t index = 0;
        while (index < factory.GetCategoryCount() && factory.GetCategory(index) != record->GetCategory())
            ++index;
        std::string name;
        record->GetFileName(name);
        const std::string saved = Saved(*record);
        for (std::uint8_t through : {std::uint8_t{0}, kThroughManager}) {
            Seed seed{"config_xml", name + (through ? ".manager" : ""), {static_cast<std::uint8_t>(index | through)}};
            seed.bytes.insert(seed.bytes.end(), saved.begin(), saved.end());
            seeds.push_back(seed);
        }
    }
    return seeds;
}

} // namespace VeskFuzz
