// Opening one configuration document the way the controller does: decrypt, parse, apply. A
// device does this three times on start-up, before the first ad can be asked for, so the whole
// of it should stay well under the time of a frame (1.5 ms for a 4 KB document).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "ads/config/config_values.hpp"
#include "ads/config/order_lists.hpp"
#include "ads/config/string_cipher.hpp"

namespace {

constexpr const char* kPass = "Bench-Document-2026";

// The shipped game document, whose size a publisher's address like this one brings to 4 KB.
std::string game_document() {
    std::ifstream in(std::string(ADGAME_CONTENT_DIR) + "/config/game.xml", std::ios::binary);
    std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string placeholder = "@PUBLISHER_URL@";
    const std::string address = "https://publisher-cdn.adgame.example/config/v2";
    for (std::size_t at = xml.find(placeholder); at != std::string::npos;
         at = xml.find(placeholder, at)) {
        xml.replace(at, placeholder.size(), address);
        at += address.size();
    }
    return xml;
}

struct Fixture {
    std::string plain = game_document();
    std::string sealed;
    Fixture() {
        ads::StringCipher::Entropy salt{}, iv{};
        for (std::size_t i = 0; i < salt.size(); ++i) {
            salt[i] = static_cast<std::uint8_t>(i * 7 + 1);
            iv[i] = static_cast<std::uint8_t>(i * 13 + 5);
        }
        sealed = ads::StringCipher::encrypt(plain, kPass, salt, iv).text;
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

bool ready(benchmark::State& state) {
    if (fixture().plain.empty() || fixture().sealed.empty()) {
        state.SkipWithError("content/config/game.xml not found or not sealable");
        return false;
    }
    state.counters["doc_bytes"] = static_cast<double>(fixture().plain.size());
    return true;
}

bool parse_and_apply(const std::string& xml, ads::AdConfigValues& values,
                     ads::AdOrderHandler& orders) {
    pugi::xml_document doc;
    if (!ads::parse_document(xml, doc)) return false;
    ads::apply_document(doc.document_element(), ads::XMLType::Global, values, orders,
                        [](const std::string&) { return false; });
    return true;
}

void BM_OpenDocument(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        ads::AdConfigValues values;
        ads::AdOrderHandler orders;
        const ads::CipherResult opened = ads::StringCipher::decrypt(fixture().sealed, kPass);
        if (!opened || !parse_and_apply(opened.text, values, orders)) {
            state.SkipWithError("document did not open");
            return;
        }
        benchmark::DoNotOptimize(values.icon_catalogue.data());
        benchmark::DoNotOptimize(orders.instance.ad_list.data());
    }
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMicrosecond);

// The two halves, to tell which one to look at when the whole grows.
void BM_DecryptOnly(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        ads::CipherResult opened = ads::StringCipher::decrypt(fixture().sealed, kPass);
        benchmark::DoNotOptimize(opened.text.data());
    }
}
BENCHMARK(BM_DecryptOnly)->Unit(benchmark::kMicrosecond);

void BM_ParseAndApplyOnly(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        ads::AdConfigValues values;
        ads::AdOrderHandler orders;
        benchmark::DoNotOptimize(parse_and_apply(fixture().plain, values, orders));
        benchmark::DoNotOptimize(orders.instance.ad_list.data());
    }
}
BENCHMARK(BM_ParseAndApplyOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
