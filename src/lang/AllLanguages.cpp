/*
 * Defines the game's text tables, the language names and codes, and the per-language support
 * flags, icons and fonts. The lists are parallel: one language index picks the matching entry from
 * each, so index 3 gives "Deutsche", "DE" and the German wording of a text. Nothing in the vector
 * type checks a list's length, so each must hold kLanguageCount entries in the shared order. A new
 * language therefore means one more entry in each list here, at the same position, and a higher
 * count. The text tables are const, while the support flags, icons and fonts can change at run
 * time.
 */
#include "lang/AllLanguages.h"

namespace zarvel {

// A single string and not a list, since the name stays the same in all languages and takes no
// index.
const std::string AllLanguages::gameName = "Zarvel";

// Each name is written in its own language, so players can find theirs whatever language is
// active. The entries are wrapped by width, so source lines say nothing about position: count
// entries, not lines.
const TextList AllLanguages::listLanguage = {
    "English", "Русский", "Français", "Deutsche", "Español",    "Português",
    "عربى",    "日本語",  "한국어",   "中文",     "Tiếng Việt",
};

// These values are saved as the player's choice, so changing one would leave earlier saves without
// a match. They are not all ISO language codes: Arabic, Japanese, Korean, Chinese and Vietnamese
// use the country-style SA, JP, KR, CN and VN.
const TextList AllLanguages::listLangShort = {"EN", "RU", "FR", "DE", "ES", "PT",
                                              "SA", "JP", "KR", "CN", "VN"};

// The parentheses matter: they pick the count-and-value constructor and give eleven true flags.
// Braces would be read as a list of elements instead.
std::vector<bool> AllLanguages::listSupport(kLanguageCount, true);

// These three vectors start empty, so indexing them by language is out of range until start-up has
// filled them. Holding shared_ptr lets this file create and destroy them with Sprite and Font only
// forward-declared.
std::vector<std::shared_ptr<platform::Sprite>> AllLanguages::listIconLang;
std::vector<std::shared_ptr<platform::Font>> AllLanguages::listFontLangA;
std::vector<std::shared_ptr<platform::Font>> AllLanguages::listFontLangB;

// Adjacent string literals join when the comma between them is missing, and the compiler accepts
// it. The list would then be one entry short, each later language would show its neighbour's text,
// and index 10 would read past the end.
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

// Entries match by purpose, not word for word: the Russian one is a cheer to start running and
// does not mention tapping. Translating back from another language can therefore lose the intended
// tone.
const TextList AllLanguages::menuTapToPlay = {
    "Tap to play",         "Побежали!",        "Appuyez pour jouer", "Tippen sie spielen",
    "Toque para jugar",    "Toque para jogar", "انقر للعب",          "タップして 再生する",
    "재생하려면 탭하세요", "点击播放",         "Táp để chơi",
};

// The label only; the score itself is not part of the text and there is no placeholder for it.
const TextList AllLanguages::playHighScore = {
    "HIGH SCORE", "РЕКОРД",     "MEILLEUR SCORE", "BESTLEISTUNG", "RÉCORD",        "RECORDE",
    "أعلى نتيجة", "ハイスコア", "최고 점수",      "最高分",       "ĐIỂM CAO NHẤT",
};

// The four swipe hints keep one verb per language and change only the direction, for example
// "Swipe left" and "Swipe up", or "wischen" in all four German texts. A reworded verb should
// change in all four to keep them consistent.
const TextList AllLanguages::playSwipeLeft = {
    "Swipe left",         "Проведи влево",          "Glisse à gauche",
    "Nach links wischen", "Desliza a la izquierda", "Deslize para a esquerda",
    "اسحب لليسار",        "左にスワイプ",           "왼쪽으로 밀기",
    "向左滑动",           "Vuốt sang trái",
};

const TextList AllLanguages::playSwipeRight = {
    "Swipe right",          "Проведи вправо",
    "Glisse à droite",      "Nach rechts wischen",
    "Desliza a la derecha", "Deslize para a direita",
    "اسحب لليمين",          "右にスワイプ",
    "오른쪽으로 밀기",      "向右滑动",
    "Vuốt sang phải",
};

const TextList AllLanguages::playSwipeUp = {
    "Swipe up",
    "Проведи вверх",
    "Glisse vers le haut",
    "Nach oben wischen",
    "Desliza hacia arriba",
    "Deslize para cima",
    "اسحب للأعلى",
    "上にスワイプ",
    "위로 밀기",
    "向上滑动",
    "Vuốt lên",
};

const TextList AllLanguages::playSwipeDown = {
    "Swipe down",          "Проведи вниз",       "Glisse vers le bas", "Nach unten wischen",
    "Desliza hacia abajo", "Deslize para baixo", "اسحب للأسفل",        "下にスワイプ",
    "아래로 밀기",         "向下滑动",           "Vuốt xuống",
};

// Carries mark-up: the color tags tint the item's name and must stay paired in each translation.
// The "\n" is a fixed break that applies even when wrapping is off, so this text takes at least
// two lines.
const TextList AllLanguages::playUseHoverboard = {
    "Double tap to\nuse <color=lime>HOVERBOARD</color>",
    "Дважды коснись,\nчтобы взять <color=lime>ХОВЕРБОРД</color>",
    "Touchez deux fois\npour le <color=lime>HOVERBOARD</color>",
    "Doppelt tippen für\ndas <color=lime>HOVERBOARD</color>",
    "Toca dos veces para\nusar el <color=lime>HOVERBOARD</color>",
    "Toque duas vezes para\nusar o <color=lime>HOVERBOARD</color>",
    "انقر مرتين\nلاستخدام <color=lime>لوح التزلج</color>",
    "ダブルタップで\n<color=lime>ホバーボード</color>",
    "두 번 탭하여\n<color=lime>호버보드</color> 사용",
    "双击使用\n<color=lime>悬浮滑板</color>",
    "Chạm hai lần để\ndùng <color=lime>VÁN BAY</color>",
};

// The tagged name moves with the word order: Japanese, Korean and English have it on the first
// line, and the Japanese text even begins with it. Code should not expect the tag at a fixed
// offset.
const TextList AllLanguages::playUseHoverbike = {
    "To use <color=lime>HOVERBIKE</color>\nTap the button with the icon",
    "Чтобы взять <color=lime>ХОВЕРБАЙК</color>,\nнажми кнопку со значком",
    "Pour le <color=lime>HOVERBIKE</color>\ntouchez le bouton à l'icône",
    "Für das <color=lime>HOVERBIKE</color>\nTaste mit dem Symbol tippen",
    "Para usar la <color=lime>HOVERBIKE</color>\ntoca el botón con el icono",
    "Para usar a <color=lime>HOVERBIKE</color>\ntoque no botão com o ícone",
    "لاستخدام <color=lime>الدراجة الطائرة</color>\nانقر الزر ذا الأيقونة",
    "<color=lime>ホバーバイク</color>は\nアイコンのボタンをタップ",
    "<color=lime>호버바이크</color>를 쓰려면\n아이콘 버튼을 탭하세요",
    "使用<color=lime>悬浮摩托</color>\n请点击带图标的按钮",
    "Để dùng <color=lime>XE BAY</color>\nchạm vào nút có biểu tượng",
};

// Here the tag wraps the whole second line, punctuation included. In Spanish the opening "¡" of
// the second sentence sits inside the tag too, so both marks take the colour.
const TextList AllLanguages::playBeginMove = {
    "Gorgeous moves!\n<color=lime>Let's GO!</color>",
    "Отличные движения!\n<color=lime>Вперёд!</color>",
    "Superbes mouvements!\n<color=lime>C'est parti!</color>",
    "Tolle Moves!\n<color=lime>Los geht's!</color>",
    "¡Movimientos geniales!\n<color=lime>¡Vamos!</color>",
    "Movimentos incríveis!\n<color=lime>Vamos lá!</color>",
    "حركات رائعة!\n<color=lime>هيا بنا!</color>",
    "見事な動き!\n<color=lime>さあ行こう!</color>",
    "멋진 움직임!\n<color=lime>가자!</color>",
    "动作真棒!\n<color=lime>出发吧!</color>",
    "Di chuyển tuyệt vời!\n<color=lime>Đi thôi!</color>",
};

// One line with no mark-up or fixed break, unlike the hints above, so its width depends on the
// language and long versions rely on wrapping.
const TextList AllLanguages::menuGetFree = {
    "Get free Keys, Hoverboard",
    "Бесплатные ключи, ховерборд",
    "Clés et hoverboard gratuits",
    "Gratis Schlüssel, Hoverboard",
    "Llaves y hoverboard gratis",
    "Chaves e hoverboard grátis",
    "مفاتيح ولوح تزلج مجانًا",
    "無料の鍵とホバーボード",
    "무료 열쇠, 호버보드",
    "免费钥匙和悬浮滑板",
    "Nhận Chìa khóa, Ván bay miễn phí",
};

// On and off are separate lists, so a switch shows its state by choosing the list first and then
// the language index.
const TextList AllLanguages::menuOn = {
    "On", "Вкл", "Allumé", "Ein", "Encendido", "Ligado", "تشغيل", "オン", "켜기", "开", "Bật",
};

const TextList AllLanguages::menuOff = {
    "Off", "Выкл", "Éteint", "Aus", "Apagado", "Desligado", "إيقاف", "オフ", "끄기", "关", "Tắt",
};

// Japanese and Chinese share the same character here, and again in the medium and high lists. A
// shown text therefore cannot be mapped back to a language; only the index tells them apart.
const TextList AllLanguages::menuLow = {
    "Low", "Низкий", "Bas", "Niedrig", "Bajo", "Baixo", "منخفض", "低", "낮음", "低", "Thấp",
};

const TextList AllLanguages::menuMedium = {
    "Medium", "Средний", "Moyen", "Mittel", "Medio",      "Médio",
    "متوسط",  "中",      "중간",  "中",     "Trung bình",
};

const TextList AllLanguages::menuHigh = {
    "High", "Высокий", "Élevé", "Hoch", "Alto", "Alto", "مرتفع", "高", "높음", "高", "Cao",
};

// Number differs by language: Russian and German use the plural where English has the singular, so
// the text suits a label better than part of a sentence.
const TextList AllLanguages::menuFriend = {
    "Friend", "Друзья", "Ami",  "Freunde", "Amigo",  "Amigo",
    "صديق",   "友達",   "친구", "好友",    "Bạn bè",
};

const TextList AllLanguages::menuCountry = {
    "Country", "Страна", "Pays", "Land", "País", "País", "البلد", "国", "국가", "国家", "Quốc gia",
};

const TextList AllLanguages::menuUpVideo = {
    "SHARE VIDEO",     "ПОДЕЛИТЬСЯ ВИДЕО",   "PARTAGER LA VIDÉO", "VIDEO TEILEN",
    "COMPARTIR VÍDEO", "COMPARTILHAR VÍDEO", "مشاركة الفيديو",    "動画を共有",
    "동영상 공유",     "分享视频",           "CHIA SẺ VIDEO",
};

// English and French are spelled the same, yet both entries are needed: dropping the duplicate at
// index 2 would move German and all later languages down by one.
const TextList AllLanguages::menuMissions = {
    "MISSIONS", "ЗАДАНИЯ",    "MISSIONS", "MISSIONEN", "MISIONES", "MISSÕES",
    "المهام",   "ミッション", "미션",     "任务",      "NHIỆM VỤ",
};

const TextList AllLanguages::menuChallenge = {
    "CHALLENGE",  "ИСПЫТАНИЕ", "DÉFI", "HERAUSFORDERUNG", "DESAFÍO", "DESAFIO", "التحدي",
    "チャレンジ", "도전",      "挑战", "THỬ THÁCH",
};

const TextList AllLanguages::menuTopRun = {
    "TOP RUN", "РЕКОРДЫ",    "CLASSEMENT", "BESTENLISTE", "RÉCORDS",  "RECORDES",
    "الأفضل",  "ランキング", "랭킹",       "排行榜",      "XẾP HẠNG",
};

const TextList AllLanguages::menuHero = {
    "HERO",  "ГЕРОЙ",    "HÉROS", "HELD", "HÉROE",    "HERÓI",
    "البطل", "ヒーロー", "영웅",  "英雄", "NHÂN VẬT",
};

const TextList AllLanguages::menuShop = {
    "SHOP",   "МАГАЗИН",  "BOUTIQUE", "SHOP", "TIENDA",   "LOJA",
    "المتجر", "ショップ", "상점",     "商店", "CỬA HÀNG",
};

// "ONLINE" stands at indexes 0, 3 and 5. Repeats like this are deliberate positions in the table,
// not spare entries.
const TextList AllLanguages::menuOnline = {
    "ONLINE",       "ОНЛАЙН",     "EN LIGNE", "ONLINE", "EN LÍNEA",   "ONLINE",
    "عبر الإنترنت", "オンライン", "온라인",   "在线",   "TRỰC TUYẾN",
};

const TextList AllLanguages::menuPlay = {
    "PLAY", "ИГРАТЬ", "JOUER",  "SPIELEN", "JUGAR", "JOGAR",
    "العب", "プレイ", "플레이", "开始",    "CHƠI",
};

// The review texts come in three forms: this title, the shorter call on the button, and the
// sentence with mark-up in the note. Wording changed in one should be checked against the other
// two.
const TextList AllLanguages::menuRate = {
    "REVIEW", "ОТЗЫВ",    "AVIS", "BEWERTUNG", "RESEÑA",   "AVALIAÇÃO",
    "مراجعة", "レビュー", "리뷰", "评价",      "ĐÁNH GIÁ",
};

const TextList AllLanguages::menuButtonRate = {
    "RATE", "ОЦЕНИТЬ",  "NOTER",    "BEWERTEN", "VALORAR",  "AVALIAR",
    "قيّم",  "評価する", "평가하기", "评分",     "XẾP HẠNG",
};

// The tag covers just the word for rating. In Japanese, Korean and Chinese the sentence runs on
// directly after the closing tag, and a space added there would show on screen.
const TextList AllLanguages::menuNoteRate = {
    "<color=green>Rate</color> and review.",
    "<color=green>Оцените</color> и напишите отзыв.",
    "<color=green>Notez</color> et donnez votre avis.",
    "<color=green>Bewerten</color> und rezensieren.",
    "<color=green>Valora</color> y escribe una reseña.",
    "<color=green>Avalie</color> e comente.",
    "<color=green>قيّم</color> واكتب مراجعة.",
    "<color=green>評価</color>とレビューをお願いします。",
    "<color=green>평가</color>하고 리뷰를 남겨 주세요.",
    "<color=green>评分</color>并评价。",
    "<color=green>Xếp hạng</color> và đánh giá.",
};

const TextList AllLanguages::menuSetting = {
    "SETTINGS",  "НАСТРОЙКИ", "PARAMÈTRES", "EINSTELLUNGEN", "AJUSTES", "CONFIGURAÇÕES",
    "الإعدادات", "設定",      "설정",       "设置",          "CÀI ĐẶT",
};

const TextList AllLanguages::menuLanguage = {
    "LANGUAGE", "ЯЗЫК", "LANGUE", "SPRACHE", "IDIOMA",   "IDIOMA",
    "اللغة",    "言語", "언어",   "语言",    "NGÔN NGỮ",
};

// The Japanese entry is the Latin abbreviation "BGM", so even this language's font needs Latin
// letters.
const TextList AllLanguages::menuBGMusic = {
    "BACKGROUND MUSIC", "ФОНОВАЯ МУЗЫКА",  "MUSIQUE DE FOND", "HINTERGRUNDMUSIK",
    "MÚSICA DE FONDO",  "MÚSICA DE FUNDO", "موسيقى الخلفية",  "BGM",
    "배경 음악",        "背景音乐",        "NHẠC NỀN",
};

const TextList AllLanguages::menuActionSound = {
    "GAME SOUNDS",  "ЗВУКИ ИГРЫ", "SONS DU JEU", "SPIELSOUNDS", "SONIDOS",  "SONS DO JOGO",
    "أصوات اللعبة", "効果音",     "게임 사운드", "游戏音效",    "ÂM THANH",
};

const TextList AllLanguages::menuLevelEffect = {
    "LEVEL OF EFFECTS", "УРОВЕНЬ ЭФФЕКТОВ", "NIVEAU D'EFFETS", "EFFEKTSTUFE",
    "NIVEL DE EFECTOS", "NÍVEL DE EFEITOS", "مستوى المؤثرات",  "エフェクトレベル",
    "효과 수준",        "特效等级",         "MỨC HIỆU ỨNG",
};

const TextList AllLanguages::menuSkyEffect = {
    "SKY EFFECTS",       "ЭФФЕКТЫ НЕБА",   "EFFETS DU CIEL",    "HIMMELSEFFEKTE",
    "EFECTOS DEL CIELO", "EFEITOS DO CÉU", "مؤثرات السماء",     "空のエフェクト",
    "하늘 효과",         "天空特效",       "HIỆU ỨNG BẦU TRỜI",
};

const TextList AllLanguages::menuSensitivity = {
    "SENSITIVITY",  "ЧУВСТВИТЕЛЬНОСТЬ", "SENSIBILITÉ", "EMPFINDLICHKEIT",
    "SENSIBILIDAD", "SENSIBILIDADE",    "الحساسية",    "感度",
    "감도",         "灵敏度",           "ĐỘ NHẠY",
};

// The second line tells the player that the change needs a restart. It belongs to the text itself,
// so the label needs room for two lines.
const TextList AllLanguages::menuCompititor = {
    "COMPETITOR\n(Need to reset)",
    "СОПЕРНИК\n(Нужен перезапуск)",
    "ADVERSAIRE\n(Redémarrage requis)",
    "GEGNER\n(Neustart nötig)",
    "RIVAL\n(Requiere reinicio)",
    "ADVERSÁRIO\n(Reinício necessário)",
    "المنافس\n(يلزم إعادة التشغيل)",
    "ライバル\n(再起動が必要)",
    "경쟁자\n(재시작 필요)",
    "对手\n(需要重启)",
    "ĐỐI THỦ\n(Cần khởi động lại)",
};

const TextList AllLanguages::menuCurvedWorld = {
    "CURVED WORLD", "ИЗОГНУТЫЙ МИР", "MONDE COURBÉ",  "GEKRÜMMTE WELT",
    "MUNDO CURVO",  "MUNDO CURVO",   "عالم منحني",    "曲がる世界",
    "휘어진 세계",  "弯曲世界",      "THẾ GIỚI CONG",
};

// French, German, Spanish and Portuguese use a single word for privacy or data protection, which
// keeps these labels short. A literal translation of the English would be much wider.
const TextList AllLanguages::menuPrivacyPolicy = {
    "PRIVACY POLICY",     "ПОЛИТИКА КОНФИДЕНЦИАЛЬНОСТИ",
    "CONFIDENTIALITÉ",    "DATENSCHUTZ",
    "PRIVACIDAD",         "PRIVACIDADE",
    "سياسة الخصوصية",     "プライバシーポリシー",
    "개인정보 처리방침",  "隐私政策",
    "CHÍNH SÁCH BẢO MẬT",
};

const TextList AllLanguages::menuQuitGame = {
    "QUIT GAME", "ВЫЙТИ",      "QUITTER",   "BEENDEN",  "SALIR", "SAIR",
    "خروج",      "ゲーム終了", "게임 종료", "退出游戏", "THOÁT",
};

// Holds the same words as menuSetting under its own key, so the two can be reworded separately; a
// correction to one has to be repeated in the other.
const TextList AllLanguages::playSetting = {
    "SETTINGS",  "НАСТРОЙКИ", "PARAMÈTRES", "EINSTELLUNGEN", "AJUSTES", "CONFIGURAÇÕES",
    "الإعدادات", "設定",      "설정",       "设置",          "CÀI ĐẶT",
};

const TextList AllLanguages::playGoHome = {
    "HOME",     "ДОМОЙ",  "ACCUEIL", "MENÜ", "INICIO",    "INÍCIO",
    "الرئيسية", "ホーム", "홈",      "主页", "TRANG CHỦ",
};

// Contains no placeholder for the remaining time, so the number has to be shown next to or after
// the text.
const TextList AllLanguages::playStartIn = {
    "Resume in",   "Продолжение через", "Reprise dans",   "Weiter in",
    "Continúa en", "Retoma em",         "الاستئناف خلال", "再開まで",
    "재개까지",    "继续倒计时",        "Tiếp tục sau",
};

// The colon is part of the text. Japanese and Chinese use the full-width "：", so code that looks
// for or strips an ASCII ":" would miss those two.
const TextList AllLanguages::playKeyNeed = {
    "NEED KEYS:",    "НУЖНЫ КЛЮЧИ:", "BESOIN CLÉS:", "BRAUCHEN:",  "NECESITAR:",     "NECESSIDADE:",
    "مفاتيح تحتاج:", "ニーズ：",     "요하다:",      "需要关键：", "CHÌA KHÓA CẦN:",
};

// A complete phrase of its own, because it cannot be built from playHighScore: French has
// "MEILLEUR SCORE" there but "NOUVEAU RECORD" here.
const TextList AllLanguages::otherNewHighScore = {
    "NEW HIGH SCORE", "НОВЫЙ РЕКОРД", "NOUVEAU RECORD",     "NEUER REKORD",
    "NUEVO RÉCORD",   "NOVO RECORDE", "نتيجة قياسية جديدة", "ハイスコア更新",
    "신기록",         "新纪录",       "ĐIỂM CAO MỚI",
};

const TextList AllLanguages::otherTapContinue = {
    "Tap to continue",
    "Нажмите, чтобы продолжить",
    "Touchez pour continuer",
    "Tippen zum Fortfahren",
    "Toca para continuar",
    "Toque para continuar",
    "انقر للمتابعة",
    "タップして続ける",
    "탭하여 계속",
    "点击继续",
    "Chạm để tiếp tục",
};

}  // namespace zarvel
