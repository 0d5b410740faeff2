/*
 * Holds the word tables that the generated catalogue is put together from. Positions carry the
 * meaning: a category keeps its language, topic or genre as a number and looks the word up here,
 * so entry n of a list must mean the same in every language. A language row gives the code, the
 * prefix set before names, seven topics, six genres, then five title beginnings and five endings,
 * of which any two may be joined with a space. Adding, removing or moving an entry changes what an
 * existing seed produces.
 */
#include "catalognames.h"

namespace catalognames {

// Topics: news, sport, films, children, documentaries, entertainment, music.
const std::array<Language, 10> languages{{
    {"EN",
     "EN - ",
     {"News", "Sports", "Movies", "Kids", "Documentary", "Entertainment", "Music"},
     {"Action", "Comedy", "Drama", "Thriller", "Horror", "Family"},
     {"The Silent", "Last", "Midnight", "The Hidden", "Northern"},
     {"Harbor", "Light", "Compass", "Frontier", "Letters"}},
    {"FR",
     "FR| ",
     {"Actualités", "Sport", "Cinéma", "Jeunesse", "Documentaires", "Divertissement", "Musique"},
     {"Action", "Comédie", "Drame", "Thriller", "Horreur", "Famille"},
     {"Le Dernier", "Le Secret du", "L'Ombre du", "Le Retour du", "Le Grand"},
     {"Été", "Phare", "Voyage", "Jardin", "Silence"}},
    {"DE",
     "DE: ",
     {"Nachrichten", "Sport", "Kino", "Kinder", "Dokumentation", "Unterhaltung", "Musik"},
     {"Action", "Komödie", "Drama", "Thriller", "Horror", "Familie"},
     {"Die Stille der", "Im Schatten der", "Das Geheimnis der", "Jenseits der", "Zwischen den"},
     {"Berge", "Nacht", "Stadt", "Zeit", "Wellen"}},
    {"ES",
     "ES - ",
     {"Noticias", "Deportes", "Cine", "Infantil", "Documentales", "Entretenimiento", "Música"},
     {"Acción", "Comedia", "Drama", "Suspense", "Terror", "Familia"},
     {"El Último", "El Secreto del", "La Sombra del", "El Regreso del", "Bajo el"},
     {"Verano", "Faro", "Río", "Invierno", "Viaje"}},
    {"IT",
     "IT: ",
     {"Notizie", "Sport", "Cinema", "Bambini", "Documentari", "Intrattenimento", "Musica"},
     {"Azione", "Commedia", "Dramma", "Thriller", "Horror", "Famiglia"},
     {"L'Ultimo", "Il Segreto del", "L'Ombra del", "Il Ritorno del", "Oltre il"},
     {"Faro", "Viaggio", "Inverno", "Giardino", "Confine"}},
    {"AR",
     "AR | ",
     {"أخبار", "رياضة", "أفلام", "أطفال", "وثائقي", "ترفيه", "موسيقى"},
     {"أكشن", "كوميديا", "دراما", "إثارة", "رعب", "عائلي"},
     {"ليلة", "سر", "طريق", "ظل", "حكاية"},
     {"القمر", "البحر", "الصحراء", "المدينة", "النهر"}},
    {"TR",
     "TR: ",
     {"Haber", "Spor", "Sinema", "Çocuk", "Belgesel", "Eğlence", "Müzik"},
     {"Aksiyon", "Komedi", "Dram", "Gerilim", "Korku", "Aile"},
     {"Son", "Sessiz", "Kayıp", "Uzak", "İstanbul'da"},
     {"Yaz", "Liman", "Şehir", "Yol", "Gece"}},
    {"PL",
     "PL - ",
     {"Wiadomości", "Sport", "Filmy", "Dzieci", "Dokumenty", "Rozrywka", "Muzyka"},
     {"Akcja", "Komedia", "Dramat", "Thriller", "Horror", "Familijny"},
     {"Ostatnie", "Ciche", "Długie", "Zimowe", "Nocne"},
     {"Lato", "Miasto", "Drogi", "Światło", "Rzeki"}},
    {"NL",
     "NL| ",
     {"Nieuws", "Sport", "Films", "Kinderen", "Documentaires", "Amusement", "Muziek"},
     {"Actie", "Komedie", "Drama", "Thriller", "Horror", "Familie"},
     {"De Laatste", "De Stille", "Het Verre", "De Verloren", "Over de"},
     {"Zomer", "Haven", "Reis", "Grens", "Kust"}},
    {"PT",
     "PT: ",
     {"Notícias", "Desporto", "Filmes", "Infantil", "Documentários", "Entretenimento", "Música"},
     {"Ação", "Comédia", "Drama", "Suspense", "Terror", "Família"},
     {"O Último", "O Segredo do", "A Sombra do", "O Regresso do", "Além do"},
     {"Verão", "Farol", "Rio", "Inverno", "Caminho"}},
}};

// A brand opens the channel name after the prefix and, in lower case, the EPG id. Plain ASCII
// words without spaces suit both, as the lowering works on single bytes and would leave an
// accented capital as it is.
const std::array<std::string_view, 25> brands{
    "Nova",  "Stella", "Orbit", "Meridian", "Vela",      "Kestrel", "Brisa", "Luma",  "Atlas",
    "Corvo", "Zenit",  "Opal",  "Fjord",    "Cobalt",    "Aurora",  "Pulse", "Vista", "Harbor",
    "Solen", "Riva",   "Tavi",  "Ondra",    "Nordlicht", "Sirocco", "Lyra"};

// The empty text stands here four times so that a share of the channels, 4 of 18 entries, has no
// quality mark. The others begin with a space because they are appended directly to the name.
// Several repeat a mark in raised Unicode letters, so "HD" alone does not find them all.
const std::array<std::string_view, 18> qualities{"",    "",      "",      "",       " HD",       " FHD",
                                                 " 4K", " UHD",  " SD",   " ᴴᴰ",    " ᶠᴴᴰ",      " ᵁᴴᴰ",
                                                 " ⁴ᴷ", " HEVC", " H265", " 50FPS", " (Backup)", " ʰᵈ"};

// Combined freely with the last names, which gives 20 * 20 = 400 different people for casts and
// directors.
const std::array<std::string_view, 20> firstNames{
    "Amelia", "Jonas", "Léa",   "Mateo", "Yasmin", "Oskar", "Giulia", "Emre",  "Zofia", "Daan",
    "Inês",   "Noah",  "Chloé", "Lukas", "Sofía",  "Karim", "Elif",   "Marek", "Sanne", "Tomás"};

// An entry may contain a space, as "de Vries" does, but must not contain a comma, because people()
// separates persons with ", ".
const std::array<std::string_view, 20> lastNames{
    "Hart",  "Berg",   "Moreau", "Romero", "Haddad",  "Lindqvist", "Ricci", "Demir",  "Nowak",  "de Vries",
    "Silva", "Carter", "Dubois", "Weber",  "Navarro", "Mansour",   "Kaya",  "Wójcik", "Visser", "Costa"};

// One row per topic, in the order of the topics above, so row 1 is sport like topic 1 of each
// language. When topicCount grows, a row has to be added here: missing rows still compile and are
// filled with empty texts.
const std::array<std::array<std::string_view, 6>, topicCount> programmes{{
    {"Morning Briefing", "World Report", "Evening News", "Business Today", "Weather Watch", "Late Headlines"},
    {"Match Day Live", "Goals and Glory", "Champions Replay", "Training Ground", "Racing Weekend",
     "Sports Desk"},
    {"Feature Film", "Midnight Movie", "Classic Cinema", "Premiere Night", "Double Bill",
     "Short Film Corner"},
    {"Cartoon Time", "Little Explorers", "Story Hour", "Science Squad", "Puppet Theatre", "Animal Friends"},
    {"Wild Planet", "Ancient Roads", "Ocean Deep", "Inside the Machine", "Lost Cities", "Mountain Life"},
    {"Talk at Nine", "Quiz Night", "Home Makeover", "Comedy Club", "Kitchen Duel", "Travel Diaries"},
    {"Top Forty", "Live Session", "Classic Hits", "Jazz Lounge", "Club Mix", "Unplugged"},
}};

// The subject of a one-sentence plot. Each is singular, to fit the verbs of plotTurns, and ends
// without a space because plot() puts one in between.
const std::array<std::string_view, 8> plotOpenings{
    "A retired lighthouse keeper",  "A young engineer",    "A small-town detective", "An exiled musician",
    "A cartographer with a secret", "A night-shift nurse", "A travelling chef",      "A retired boxer"};

// The rest of the sentence with its full stop; any of the 8 can follow any opening, which makes 64
// plots.
const std::array<std::string_view, 8> plotTurns{
    "must face the storm that took everything.",      "uncovers a letter that changes the past.",
    "is drawn into a race across three countries.",   "finds the town hiding more than it shows.",
    "learns that the map was never finished.",        "gets one summer to set things right.",
    "stumbles on a signal from a forgotten station.", "opens the doors for one last winter season."};

// Used alone as an episode title or after the code, as in "Last Light - S01E02 - Signals". With
// six words, a series of more than six episodes draws some of them again, so a title does not
// identify an episode.
const std::array<std::string_view, 6> episodeWords{"Arrival",  "The Crossing", "Old Debts",
                                                   "Low Tide", "Signals",      "Homecoming"};

} // namespace catalognames
