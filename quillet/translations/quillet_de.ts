<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Quillet</name>
    <message>
        <source>The filter &quot;%1&quot; is not a list of description|pattern pairs</source>
        <translation>Der Filter „%1“ ist keine Liste von Paaren aus Beschreibung|Muster</translation>
    </message>
    <message>
        <source>Print Setup</source>
        <translation>Druckeinrichtung</translation>
    </message>
    <message>
        <source>The dialog object handed to the page setup dialog does not belong to this component</source>
        <translation>Das Dialogobjekt, das dem Dialog „Seite einrichten“ übergeben wurde, gehört nicht zu dieser Komponente</translation>
    </message>
    <message>
        <source>Quillet Help</source>
        <translation>Quillet-Hilfe</translation>
    </message>
    <message>
        <source>Help command %1 is not available</source>
        <translation>Der Hilfebefehl %1 ist nicht verfügbar</translation>
    </message>
    <message>
        <source>No help file was named</source>
        <translation>Es wurde keine Hilfedatei angegeben</translation>
    </message>
    <message>
        <source>Cannot find the help file %1.</source>
        <translation>Die Hilfedatei %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>No program on this desktop can show the help file %1.</source>
        <translation>Kein Programm auf diesem Desktop kann die Hilfedatei %1 anzeigen.</translation>
    </message>
    <message>
        <source>CentreDialog needs a window or the screen</source>
        <translation>CentreDialog braucht ein Fenster oder den Bildschirm</translation>
    </message>
    <message>
        <source>The dialog was cancelled</source>
        <translation>Der Dialog wurde abgebrochen</translation>
    </message>
    <message>
        <source>The smallest font size is larger than the largest font size</source>
        <translation>Die kleinste Schriftgröße ist größer als die größte Schriftgröße</translation>
    </message>
    <message>
        <source>Custom colour index out of range: it must lie from 0 to 15</source>
        <translation>Index der benutzerdefinierten Farbe außerhalb des Bereichs: Er muss von 0 bis 15 reichen</translation>
    </message>
    <message>
        <source>No window has this handle</source>
        <translation>Kein Fenster hat dieses Handle</translation>
    </message>
    <message>
        <source>This dialog is not available</source>
        <translation>Dieser Dialog ist nicht verfügbar</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Ungültiges Argument</translation>
    </message>
    <message>
        <source>Dialogs can be made and shown only on the GUI thread</source>
        <translation>Dialoge können nur im GUI-Thread erstellt und angezeigt werden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quillet::FileChooser</name>
    <message>
        <source>Choose files from one folder only.</source>
        <translation>Wählen Sie nur Dateien aus einem Ordner.</translation>
    </message>
    <message>
        <source>%1
Path does not exist.
Check the path and try again.</source>
        <translation>%1
Der Pfad ist nicht vorhanden.
Überprüfen Sie den Pfad, und wiederholen Sie den Vorgang.</translation>
    </message>
    <message>
        <source>%1
This file does not exist.
Do you want to create it?</source>
        <translation>%1
Diese Datei ist nicht vorhanden.
Möchten Sie sie erstellen?</translation>
    </message>
</context>
<context>
    <name>quillet::FontDialog</name>
    <message>
        <source>Regular</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Kursiv</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Fett</translation>
    </message>
    <message>
        <source>Bold Italic</source>
        <translation>Fett Kursiv</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schriftart</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Effekte</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>&amp;Unterstrichen</translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation>&amp;Durchgestrichen</translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation>&amp;Farbe:</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Beispiel</translation>
    </message>
    <message>
        <source>Sizes</source>
        <translation>Größen</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>&amp;Schriftart:</translation>
    </message>
    <message>
        <source>Font st&amp;yle:</source>
        <translation>Schrifts&amp;til:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Schrift&amp;grad:</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Schwarz</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Kastanienbraun</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Olivgrün</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Marineblau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violett</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Blaugrün</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Grau</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Silber</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Hellgrün</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Fuchsie</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Aquamarin</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
</context>
</TS>
