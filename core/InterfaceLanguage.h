// The language of the interface, chosen on the settings screen and stored as
// "interfaceLanguage": English by default, the system's language, or one of the
// twelve. Its catalogue (po/<iso>.po in the resource folder) is read once per
// language and run; Arabic mirrors the screens.
#pragma once
#include <string>
#include <vector>

#include "engine/Messages.h"

// The stored choice: "" (English), "system" or a language code; a value that is none
// of these reads as "" (and is logged once).
std::string ChosenInterface();
void ChooseInterface(const std::string& choice);
// The choices in the settings row's order: "", "system", then the other languages.
std::vector<std::string> InterfaceChoices();
// The language code the interface speaks now ("en" for English).
std::string InterfaceCode();
// The code of the system's language when it is one of the twelve, else "en".
std::string SystemInterfaceCode();
// The catalogue of language `code` (nullptr for English or when it cannot be read).
const engine::MessageCatalogue* InterfaceCatalogue(const std::string& code);
// Installs the chosen language's texts and direction for the scenes to come.
void ApplyInterfaceLanguage();
