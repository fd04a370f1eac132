#pragma once

#include <QIcon>
#include <string>
#include <string_view>

namespace kv {

// The picture the icon table (windows/icons.h) names: for a theme name, the
// user's icon theme's icon when the theme has one; otherwise the bundled
// file under shareFolder, or the music font's glyphs, drawn at whatever size
// and scale is asked in the palette's text colour (disabled, highlighted and
// dark palettes included), so a palette change needs no new icons. A null
// icon for a name the table does not hold.
QIcon ProgramIcon(std::string_view name, const std::string& shareFolder);

}  // namespace kv
