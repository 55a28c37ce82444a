#include "lang/AllLanguages.h"

namespace zarvel {

const std::string AllLanguages::gameName = "Zarvel";

const TextList AllLanguages::listLanguage = {
    "English", "Русский", "Français", "Deutsche", "Español",    "Português",
    "عربى",    "日本語",  "한국어",   "中文",     "Tiếng Việt",
};

const TextList AllLanguages::listLangShort = {"EN", "RU", "FR", "DE", "ES", "PT",
                                              "SA", "JP", "KR", "CN", "VN"};

std::vector<bool> AllLanguages::listSupport(kLanguageCount, true);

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

const TextList AllLanguages::menuTapToPlay = {
    "Tap to play",         "Побежали!",        "Appuyez pour jouer", "Tippen sie spielen",
    "Toque para jugar",    "Toque para jogar", "انقر للعب",          "タップして 再生する",
    "재생하려면 탭하세요", "点击播放",         "Táp để chơi",
};

const TextList AllLanguages::playHighScore = {
    "HIGH SCORE", "РЕКОРД",     "MEILLEUR SCORE", "BESTLEISTUNG", "RÉCORD",        "RECORDE",
    "أعلى نتيجة", "ハイスコア", "최고 점수",      "最高分",       "ĐIỂM CAO NHẤT",
};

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

}  // namespace zarvel
