-- Base tables of the delivered database. The program adds the remaining
-- settings and three columns of Anagrafica at its first start.
create table TipologiaPersone (
  TIPOLOGIAID integer primary key autoincrement,
  Tipologia text not null,
  DateTimeCreated text,
  DateTimeLastUpdated text
);

create table Anagrafica (
  ANAGRAFICAID integer primary key autoincrement,
  Cognome text not null,
  Nome text,
  Indirizzo text,
  NoteAnagrafica text,
  TIPOLOGIAID integer references TipologiaPersone (TIPOLOGIAID),
  DateTimeCreated text,
  DateTimeLastUpdated text
);

-- One row per import of a bank statement file, so that it can be undone.
create table Importazioni (
  ImportazioneID integer primary key autoincrement,
  ANAGRAFICAID integer not null references Anagrafica (ANAGRAFICAID) on delete cascade,
  NomeFile text not null,
  Formato text not null,
  ImprontaFile text not null,
  DataOra text not null,
  Righe integer not null,
  Totale real not null
);
create index ImportazioniPerFile on Importazioni (ImprontaFile);

-- Imported movements carry their import and, within their account, their
-- identity (the bank's own or a fingerprint of the row), which is never
-- imported twice.
create table Pagamenti (
  PagamentiID integer primary key autoincrement,
  ANAGRAFICAID integer not null references Anagrafica (ANAGRAFICAID),
  DataPagamento text,
  DataValuta text,
  Causale text,
  Importo real,
  NotePagamento text,
  DateTimeCreated text,
  DateTimeLastUpdated text,
  ImportazioneID integer references Importazioni (ImportazioneID),
  IdentitaImport text,
  ImprontaImport text
);
create index PagamentiPerConto on Pagamenti (ANAGRAFICAID, DataPagamento);
create unique index PagamentiPerIdentita on Pagamenti (ANAGRAFICAID, IdentitaImport) where IdentitaImport is not null;
create index PagamentiPerImportazione on Pagamenti (ImportazioneID) where ImportazioneID is not null;

-- Column layouts of bank CSV and spreadsheet files, saved under a name and
-- offered again for a file with the same header.
create table MappatureImport (
  Nome text primary key,
  FirmaIntestazione text not null,
  Mappatura text not null,
  DateTimeCreated text
);
create index MappatureImportPerFirma on MappatureImport (FirmaIntestazione);

create table reportistica (
  ordine integer primary key,
  titolo text not null,
  sqlreport text,
  numparametri integer not null default 0,
  tipopar1 text,
  tipopar2 text,
  promptpar1 text,
  promptpar2 text
);

-- Read by the splash window before the upgrade list runs.
create table settings (mnemocode text primary key, value text);
insert into settings (mnemocode, value) values ('LOGSTATUS', 'OFF');
insert into settings (mnemocode, value) values ('PRTCSIZE', '7');

insert into TipologiaPersone (Tipologia, DateTimeCreated, DateTimeLastUpdated)
  values ('Conto corrente', '2026-01-01 00:00:00', '2026-01-01 00:00:00');
