#pragma once

// The files of a notebook, relative to the installation directory. The three programs and
// pnlm share these names; a notebook written on Windows keeps them (with "\" there).

#include <string_view>

namespace notebook::files {

inline constexpr std::string_view dataDir = "dados";
inline constexpr std::string_view recipeIndex = "dados/rdg/index.rdg";
inline constexpr std::string_view searchIndex = "dados/rdg/search.rdg";
inline constexpr std::string_view recipeDocuments = "dados/rdg/rtf"; // <key>.rtf
inline constexpr std::string_view recipePictures = "dados/rdg/img";
inline constexpr std::string_view placeholderPicture = "semilustracao.jpg";
inline constexpr std::string_view resourceIndex = "dados/recursos/index.rdg";
inline constexpr std::string_view resourceDocuments = "dados/recursos/rtf";
inline constexpr std::string_view resourcePages = "dados/recursos/html";
inline constexpr std::string_view settingsDir = "dados/cfg";
inline constexpr std::string_view ownerName = "dados/cfg/pertencea.rdg";
inline constexpr std::string_view notebookBackground = "dados/cfg/opened.jpg";
inline constexpr std::string_view reloadMessage = "dados/cfg/escritor_msg.var";
inline constexpr std::string_view reloadText = "RELOAD ALL";
// The advisory lock of every change (kept outside rdg/, which a restore swaps).
inline constexpr std::string_view changeLock = "dados/caderno.lock";
inline constexpr std::string_view searchSoundFound = "dados/snd/theetone.wav";
inline constexpr std::string_view searchSoundNone = "dados/snd/ave.wav";
inline constexpr std::string_view coverGallery = "dados/img_gallery/covers";
inline constexpr std::string_view wallpaperGallery = "dados/img_gallery/wallpaper";
inline constexpr std::string_view selfExecutingProgram = "dados/bin/Folheto.bin";
inline constexpr std::string_view readMe = "leiame.doc";

} // namespace notebook::files
