#include "workarea.hpp"

namespace webshell {

std::optional<WorkArea> work_area_of_desktop(std::span<const long> areas,
                                             std::optional<long> current_desktop) {
    const std::size_t desktops = areas.size() / 4;
    if (desktops == 0) return std::nullopt;
    std::size_t desktop = 0;
    if (current_desktop && *current_desktop >= 0 && static_cast<unsigned long>(*current_desktop) < desktops) {
        desktop = static_cast<std::size_t>(*current_desktop);
    }
    const long* entry = areas.data() + 4 * desktop;
    if (entry[2] <= 0 || entry[3] <= 0) return std::nullopt;
    return WorkArea{entry[0], entry[1], entry[2], entry[3]};
}

}  // namespace webshell
