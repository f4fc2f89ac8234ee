#pragma once

// The files of a notebook, relative to the notebook folder: the only place where the folder
// and file names of the data layout are spelled. The three programs and pnlm share these
// names; a notebook written on Windows keeps them (with "\" there).

#include <string_view>

namespace store::files {

inline constexpr std::string_view dataDir = "dados";
inline constexpr std::string_view recipeDir = "dados/rdg";
// Inside recipeDir: a restore builds a folder of this shape beside it and swaps the two.
inline constexpr std::string_view recipeIndexName = "index.rdg";
inline constexpr std::string_view searchIndexName = "search.rdg";
inline constexpr std::string_view recipeDocumentsName = "rtf";
inline constexpr std::string_view recipePicturesName = "img";
inline constexpr std::string_view recipeIndex = "dados/rdg/index.rdg";
inline constexpr std::string_view searchIndex = "dados/rdg/search.rdg";
inline constexpr std::string_view recipeDocuments = "dados/rdg/rtf"; // <key>.rtf
inline constexpr std::string_view recipePictures = "dados/rdg/img";
// Inside recipeDir: the start of an import's staging folder's name (a random suffix follows).
inline constexpr std::string_view importStagingPrefix = ".importacao-";
inline constexpr std::string_view placeholderPicture = "semilustracao.jpg";
inline constexpr std::string_view resourceIndex = "dados/recursos/index.rdg";
inline constexpr std::string_view resourceDocuments = "dados/recursos/rtf";
inline constexpr std::string_view resourcePages = "dados/recursos/html";
inline constexpr std::string_view settingsDir = "dados/cfg";
inline constexpr std::string_view ownerName = "dados/cfg/pertencea.rdg";
inline constexpr std::string_view notebookBackground = "dados/cfg/opened.jpg";
inline constexpr std::string_view reloadMessage = "dados/cfg/escritor_msg.var";
inline constexpr std::string_view reloadText = "RELOAD ALL";
inline constexpr std::string_view supportAddress = "dados/cfg/suporte.var";
inline constexpr std::string_view searchSoundSetting = "dados/cfg/som.var";
// The desk's one-value settings, inside settingsDir.
inline constexpr std::string_view deskColorName = "cormesa.var";
inline constexpr std::string_view deskBackgroundName = "imgfundomesa.var";
inline constexpr std::string_view deskModeName = "idximgmesa.var";
inline constexpr std::string_view deskCoverName = "imgcoverpnlm.var";
inline constexpr std::string_view deskShownName = "showmesa.var";
inline constexpr std::string_view deskShown = "dados/cfg/showmesa.var";
// The advisory lock of every change (kept outside rdg/, which a restore swaps).
inline constexpr std::string_view changeLock = "dados/caderno.lock";
// Inside dataDir: the backup a restore makes of the recipes it replaces, named by this
// prefix, the date and time, and the backups' extension; restoring it undoes the restore.
inline constexpr std::string_view keptBeforeRestorePrefix = "panelume-antes-da-restauracao-";
inline constexpr std::string_view backupExtension = "bkr";
inline constexpr std::string_view soundsDir = "dados/snd";
inline constexpr std::string_view searchSoundFound = "dados/snd/theetone.wav";
inline constexpr std::string_view searchSoundNone = "dados/snd/ave.wav";
inline constexpr std::string_view galleryDir = "dados/img_gallery";
inline constexpr std::string_view coverGallery = "dados/img_gallery/covers";
inline constexpr std::string_view wallpaperGallery = "dados/img_gallery/wallpaper";
inline constexpr std::string_view programDir = "dados/bin";
inline constexpr std::string_view selfExecutingProgram = "dados/bin/Folheto.bin";
inline constexpr std::string_view readMe = "leiame.doc";
// The folders of dados/ besides recipeDir, as a new notebook copies them from another.
inline constexpr std::string_view sharedFolders[] = {"cfg", "img_gallery", "recursos", "snd",
                                                     "bin"};

} // namespace store::files
