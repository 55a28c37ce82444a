// Zarvel's asset generator: reads the readable descriptions under assets/ and writes
// models (.glb), sounds (.wav), interface pictures (.png) and manifest.json into the
// build tree. Usage: zarvel_assetgen --src <assets dir> --out <output dir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>

#include "LangIcons.h"
#include "ModelGen.h"
#include "PngFile.h"
#include "SoundGen.h"
#include "platform/assets/GltfWriter.h"
#include "platform/assets/SvgRasterizer.h"
#include "platform/assets/WavFile.h"
#include "platform/text/LanguageTable.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace zarvel;

namespace {

// Both failures surface as runtime_error with the path in the text, since a parser message alone
// does not tell which of the many inputs is broken.
json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw std::runtime_error(p.string() + ": " + e.what());
    }
}

json ClipList(const platform::ModelData& m) {
    json clips = json::array();
    for (const auto& c : m.clips)
        clips.push_back({{"name", c.name}, {"length", c.length}, {"loop", c.loop}});
    return clips;
}

// The model's own name decides the file name, so two models with one name would overwrite each
// other. The folder must exist already; main creates it before the first call.
void WriteModel(const platform::ModelData& m, const fs::path& out, const std::string& kind,
                json& manifest, json extra = json::object()) {
    std::string err;
    fs::path file = out / "models" / (m.name + ".glb");
    if (!platform::GltfWriter::Write(m, file.string(), err)) throw std::runtime_error(err);
    json entry = {{"name", m.name},
                  {"file", "models/" + m.name + ".glb"},
                  {"kind", kind},
                  {"nodes", m.nodes.size()},
                  {"meshes", m.meshes.size()}};
    // A model without clips gets no "clips" key at all, not an empty list.
    if (!m.clips.empty()) entry["clips"] = ClipList(m);
    // Extras are merged last, so a key such as "kind" in them would replace the standard value.
    for (auto& [k, v] : extra.items()) entry[k] = v;
    manifest["models"].push_back(entry);
}

// Rasterises one SVG at its viewBox size times scale into ui/<name>.png and lists it; the
// manifest entry is returned for additions.
json& WritePicture(const std::string& svg, const std::string& name, const std::string& source,
                   float scale, const fs::path& out, json& manifest) {
    // Compiled once and reused for each picture. It accepts only an origin of 0 0 and plain
    // decimal sizes; any other viewBox is reported as missing.
    static const std::regex viewBox(R"(viewBox="\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*")");
    std::smatch m;
    if (!std::regex_search(svg, m, viewBox)) throw std::runtime_error("no viewBox in " + source);
    // A 24 by 24 viewBox at scale 2 gives 48 by 48 pixels; fractions are cut off.
    int w = int(std::stof(m[1]) * scale), h = int(std::stof(m[2]) * scale);
    std::string err;
    auto img = platform::SvgRasterizer::RasterizeData(svg, w, h, &err);
    if (!img) throw std::runtime_error(source + ": " + err);
    if (!assetgen::WritePng(*img, (out / "ui" / (name + ".png")).string(), err))
        throw std::runtime_error(err);
    manifest["ui"].push_back({{"name", name},
                              {"file", "ui/" + name + ".png"},
                              {"source", source},
                              {"width", w},
                              {"height", h}});
    // The reference points into the array, so it holds only until the next picture is appended.
    // Callers must finish their additions before that.
    return manifest["ui"].back();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path src, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--src")
            src = argv[i + 1];
        else if (a == "--out")
            out = argv[i + 1];
    }
    if (src.empty() || out.empty()) {
        std::cerr << "usage: zarvel_assetgen --src <assets dir> --out <output dir>\n";
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    try {
        for (const char* d : {"models", "sounds", "ui"}) fs::create_directories(out / d);
        json manifest = {
            {"models", json::array()}, {"sounds", json::array()}, {"ui", json::array()}};

        // Models: props, worn items, characters and the chaser, hoverboards, challenge letters.
        json props = ReadJson(src / "models/props.json");
        for (const auto& r : props.at("models"))
            WriteModel(assetgen::ModelGen::Prop(r, props.at("materials")), out,
                       r.value("kind", "prop"), manifest);
        // A worn model lists where each character body wears it, for the model sheet.
        json items = ReadJson(src / "models/items.json");
        for (const auto& r : items.at("models")) {
            json attach = json::object();
            for (const auto& it : items.at("items"))
                if (it.at("model") == r.at("name"))
                    attach[it.at("name").get<std::string>()] = it.at("setupItem");
            WriteModel(assetgen::ModelGen::Prop(r, props.at("materials")), out, "item", manifest,
                       {{"attach", attach}});
        }
        json catalogue = ReadJson(src / "characters/catalogue.json");
        auto bodyOf = [&](const json& c) {
            for (const auto& e : catalogue.at("characters"))
                if (e.at("model") == c.at("name")) return e.value("codeBody", std::string("N01"));
            return std::string("N01");
        };
        json rig = ReadJson(src / "models/rig_runner.json");
        json clips = ReadJson(src / "models/clips_runner.json");
        json chars = ReadJson(src / "models/characters.json");
        for (const auto& c : chars.at("characters"))
            WriteModel(assetgen::ModelGen::Character(rig, clips, c, props.at("materials")), out,
                       "character", manifest,
                       {{"id", c.at("id")}, {"title", c.at("title")}, {"codeBody", bodyOf(c)}});
        WriteModel(
            assetgen::ModelGen::Character(rig, clips, chars.at("chaser"), props.at("materials")),
            out, "chaser", manifest);
        json boards = ReadJson(src / "models/hoverboards.json");
        for (const auto& b : boards.at("boards"))
            WriteModel(assetgen::ModelGen::Board(b), out, "hoverboard", manifest,
                       {{"id", b.at("id")},
                        {"title", b.at("title")},
                        {"attach", {{"Skis", items.at("hoverboard").at("setupItem")}}}});
        for (char c = 'A'; c <= 'Z'; ++c)
            WriteModel(assetgen::ModelGen::Letter(c), out, "letter", manifest,
                       {{"letter", std::string(1, c)}});

        // Sounds.
        json sounds = ReadJson(src / "sounds/sounds.json");
        int rate = sounds.value("rate", 22050);
        for (auto& [name, recipe] : sounds.at("sounds").items()) {
            auto samples = assetgen::SoundGen::Render(recipe, rate);
            std::string err;
            if (!platform::WavFile::Write((out / "sounds" / (name + ".wav")).string(), samples, 1,
                                          rate, err))
                throw std::runtime_error(err);
            manifest["sounds"].push_back({{"name", name},
                                          {"file", "sounds/" + name + ".wav"},
                                          {"length", double(samples.size()) / rate},
                                          {"loop", recipe.value("loop", false)}});
        }

        // Interface art.
        json ui = ReadJson(src / "ui/ui.json");
        float scale = ui.value("scale", 2.f);
        std::vector<fs::path> svgs;
        for (const auto& e : fs::directory_iterator(src / "ui"))
            if (e.path().extension() == ".svg") svgs.push_back(e.path());
        std::sort(svgs.begin(), svgs.end());
        for (const auto& p : svgs) {
            std::ifstream in(p);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            WritePicture(text, p.stem().string(), "ui/" + p.filename().string(), scale, out,
                         manifest);
        }

        // Language icons, one per language of the game's table and in its order, named as
        // the game looks them up.
        json langs = ReadJson(src / "lang/icons.json");
        const auto& table = zarvel::platform::LanguageTable::kLanguages;
        if (langs.at("icons").size() != table.size())
            throw std::runtime_error("lang/icons.json: " + std::to_string(langs["icons"].size()) +
                                     " badges for " + std::to_string(table.size()) + " languages");
        for (size_t i = 0; i < langs.at("icons").size(); ++i) {
            const json& icon = langs["icons"][i];
            const std::string code = icon.at("code");
            if (code != table[i].code)
                throw std::runtime_error("lang/icons.json: badge " + std::to_string(i) + " is " +
                                         code + ", the language there is " + table[i].code);
            json& entry = WritePicture(assetgen::LangIcons::Svg(icon),
                                       zarvel::platform::LanguageTable::BadgeName(int(i)),
                                       "lang/icons.json", scale, out, manifest);
            entry["kind"] = "languageIcon";
            entry["index"] = i;
            entry["code"] = code;
        }

        std::ofstream(out / "manifest.json") << manifest.dump(1) << "\n";
        double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::cout << "assets: " << manifest["models"].size() << " models, "
                  << manifest["sounds"].size() << " sounds, " << manifest["ui"].size()
                  << " pictures in " << secs << " s\n";
    } catch (const std::exception& e) {
        std::cerr << "zarvel_assetgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
