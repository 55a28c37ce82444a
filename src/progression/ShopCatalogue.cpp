#include "progression/ShopCatalogue.h"

#include <array>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/assets/AssetPaths.h"
#include "platform/core/Log.h"

namespace zarvel {

namespace {

using nlohmann::json;

// Shop codes 0 to 5; the goods use 2 to 5.
constexpr int kCodes = 6;
using Prices = std::array<int, kCodes>;

struct State {
    Prices prices;
    std::string error;
    State() { prices.fill(-1); }
};

// The prices in `file` into `out`; "" or what is wrong.
std::string Parse(const std::string& file, Prices& out) {
    if (file.empty()) return std::string(ShopCatalogue::kFile) + ": not found in the asset folders";
    json doc;
    try {
        std::ifstream in(file);
        if (!in) return file + ": cannot be read";
        doc = json::parse(in);
    } catch (const json::exception& e) {
        return file + ": is not valid JSON: " + e.what();
    }
    if (!doc.is_object() || !doc.contains("goods") || !doc["goods"].is_array())
        return file + ": has no list of goods";
    Prices prices;
    prices.fill(-1);
    for (const json& good : doc["goods"]) {
        if (!good.is_object() || !good.contains("codeItem") ||
            !good["codeItem"].is_number_integer())
            return file + ": a good without a whole codeItem";
        const long long code = good["codeItem"].get<long long>();
        if (code < 2 || code >= kCodes)
            return file + ": codeItem " + std::to_string(code) + " is not a good of the shop";
        const json& price = good.value("price", json());
        // A price is a whole number of coins that fits the balance.
        if (!price.is_number_integer() || price.get<long long>() <= 0 ||
            price.get<long long>() > 2000000000LL)
            return file + ": good " + std::to_string(code) + " has no whole positive price";
        if (prices[size_t(code)] >= 0)
            return file + ": good " + std::to_string(code) + " is listed twice";
        prices[size_t(code)] = int(price.get<long long>());
    }
    for (int code = 2; code < kCodes; ++code)
        if (prices[size_t(code)] < 0)
            return file + ": good " + std::to_string(code) + " is missing";
    out = prices;
    return {};
}

State& Loaded() {
    static State state = [] {
        State s;
        s.error = Parse(platform::AssetPaths::FindSource(ShopCatalogue::kFile), s.prices);
        if (!s.error.empty())
            platform::Log::Get().error("the shop catalogue was not loaded: {}", s.error);
        return s;
    }();
    return state;
}

}  // namespace

std::string ShopCatalogue::Load(const std::string& file) {
    Prices prices;
    std::string err = Parse(file, prices);
    if (err.empty()) Loaded().prices = prices;
    return err;
}

const std::string& ShopCatalogue::LoadError() {
    return Loaded().error;
}

int ShopCatalogue::GoodPrice(int codeItem) {
    if (codeItem < 0 || codeItem >= kCodes) return -1;
    return Loaded().prices[size_t(codeItem)];
}

}  // namespace zarvel
