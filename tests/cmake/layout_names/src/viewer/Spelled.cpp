// A window that spells a settings path itself instead of naming it from store::files.
// See dados/cfg in a comment: allowed.
const char *soundSetting = "dados/cfg/som.var";
