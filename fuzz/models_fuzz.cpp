// libFuzzer target for the file of added models: every program reads it, and
// `vexil` may read it as root. Any input must load without crashing, every
// record that loads must hold values its checks allow, and writing the
// records and reading them back must give the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vexil/session.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vexil::session::ModelsFile file = vexil::session::parse_models_file(text, "fuzz.json");
    for (const vexil::ModelRecord& record : file.records) {
        if (record.name.empty() || record.name.size() > vexil::session::MODEL_NAME_MAX_BYTES) std::abort();
        if (record.dpi &&
            (record.dpi->min_dpi < vexil::PROBE_DPI_MIN || record.dpi->max_dpi > vexil::PROBE_DPI_MAX ||
             record.dpi->min_dpi > record.dpi->max_dpi))
            std::abort();
        if (vexil::find_device_spec(record.vendor_id, record.product_id) != nullptr) std::abort();
    }
    const vexil::session::ModelsFile again =
        vexil::session::parse_models_file(vexil::session::models_file_text(file.records), "again.json");
    if (again.records != file.records || !again.problems.empty()) std::abort();
    return 0;
}
