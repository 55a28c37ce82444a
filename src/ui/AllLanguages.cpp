/*
 * Holds the language names, short codes and a few interface texts as parallel tables. One language
 * has the same index in each: 3 gives "Deutsche", "DE", "Moment mal..." and "Laden". A new
 * language therefore needs an entry at the same place in every table.
 */
#include "ui/AllLanguages.h"

namespace zarvel {

const std::string AllLanguages::gameName = "Zarvel";

const TextList AllLanguages::listLanguage = {
    "English", "Русский", "Français", "Deutsche", "Español",    "Português",
    "عربى",    "日本語",  "한국어",   "中文",     "Tiếng Việt",
};

const TextList AllLanguages::listLangShort = {"EN", "RU", "FR", "DE", "ES", "PT",
                                              "SA", "JP", "KR", "CN", "VN"};

// Every language starts out as supported.
std::vector<bool> AllLanguages::listSupport(kLanguageCount, true);

// The icon and font lists start empty, so they have to be filled before they are indexed.
std::vector<std::shared_ptr<platform::Sprite>> AllLanguages::listIconLang;
std::vector<std::shared_ptr<platform::Font>> AllLanguages::listFontLangA;
std::vector<std::shared_ptr<platform::Font>> AllLanguages::listFontLangB;

const TextList AllLanguages::menuWaitMoment = {
    "Wait a moment...",     "Подождите минутку...", "Attendez un moment...", "Moment mal...",
    "Espera un momento...", "Espere um momento...", "...انتظر لحظة",         "ちょっと 待って...",
    "잠시 기다립니다...",   "稍等片刻...",          "Chờ giây lát...",
};

const TextList AllLanguages::topNoName = {
    "No name",  "Без имени", "Sans nom",  "Kein Name", "Sin nombre", "Sem nome",
    "بدون اسم", "名前なし",  "이름 없음", "无名",      "Không tên",
};

const TextList AllLanguages::topLoading = {
    "Loading",     "Загрузка",   "Chargement", "Laden",  "Cargando", "Carregando",
    "جار التحميل", "読み込み中", "로딩 중",    "加载中", "Đang tải",
};

}  // namespace zarvel
